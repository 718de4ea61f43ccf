#pragma once

namespace karvo {

// From now on, every warning or error the framework reports (Qt's own messages of warning level
// and above) is also logged, at warning level, as "exception: <message> stack: <where>". Only
// the first call installs anything; the messages still reach the handler that was there before.
void logFrameworkErrors();

} // namespace karvo
