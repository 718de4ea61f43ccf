namespace karvo::l10n { int placeholder() { return 0; } }
