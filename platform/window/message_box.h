#pragma once

#include <functional>
#include <string>

// The standard message box every component reports through, captioned with the application title.
namespace fw::platform {

// Button sets and icons; combine one of each.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

// The caption of every message box (the application title); empty until set.
void SetMessageBoxCaption(std::string caption);
const std::string& MessageBoxCaption();

// Shows `text` modally over the active window, as plain text (never as markup), and returns the button
// pressed (IDOK, IDCANCEL, IDYES or IDNO). Closing the box without a button gives IDCANCEL, or IDOK for a box
// with OK only, or IDNO for Yes/No.
int MessageBox(const std::string& text, unsigned type = MB_OK);

// A message box as it was asked for, handed to an answerer instead of being shown.
struct MessageBoxRequest
{
    std::string caption;
    std::string text;
    unsigned type = MB_OK;
};

// Tests answer message boxes instead of a user: while an answerer is set, MessageBox calls it and
// returns its answer; no window is shown. An empty function shows real boxes again.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace fw::platform
