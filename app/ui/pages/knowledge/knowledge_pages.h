#pragma once

namespace karvo {

// Provides the knowledge centre behind the account page's entry.
void registerKnowledgePages();

} // namespace karvo
