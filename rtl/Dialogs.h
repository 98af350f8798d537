// The plain message box of an application: a text and an OK button.
#pragma once

#include <string>

// Shows `text` with the application's title as caption and returns when it is closed.
void ShowMessage(const std::string& text);
