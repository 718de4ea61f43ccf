#include "service/registration_settings.h"

#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;

namespace {

// Set exactly by the number 1: "1", true and every other value read as false.
struct NumberOne
{
    static void read(const Json& j, bool& out, ReadContext&)
    {
        if (j.is_number_integer() || j.is_number_unsigned())
            out = j.get<qint64>() == 1;
        else if (j.is_number_float())
            out = j.get<double>() == 1.0;
        else
            out = false;
    }
};

// Each element as text (a string as it is, any other value its JSON text), the empty ones and
// nulls dropped, the order kept; anything but a list gives no entries.
struct TextEntries
{
    static void read(const Json& j, QStringList& out, ReadContext&)
    {
        out.clear();
        if (!j.is_array())
            return;
        for (const Json& element : j) {
            QString text;
            if (element.is_string())
                text = json::qstr(element.get<std::string>());
            else if (!element.is_null())
                text = QString::fromStdString(element.dump());
            if (!text.isEmpty())
                out << text;
        }
    }
};

} // namespace

template <> struct karvo::service::RecordFields<RegistrationSettings>
{
    static constexpr std::string_view name = "RegistrationSettings";
    static constexpr auto list
        = std::make_tuple(field<NumberOne>("is_email_verify", "isEmailVerify", &RegistrationSettings::isEmailVerify),
            field<NumberOne>("is_invite_force", "isInviteForce", &RegistrationSettings::isInviteForce),
            field<TextEntries>(
                "email_whitelist_suffix", "emailSuffixes", &RegistrationSettings::emailSuffixes));
};
KARVO_RECORD_CODEC(RegistrationSettings)

namespace karvo {

KARVO_SERVICE_RECORD(RegistrationSettings)

} // namespace karvo
