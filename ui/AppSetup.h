#pragma once
// What both programs set up first: Japanese locale and Qt's Japanese texts, the Japanese font,
// and the wait cursor.
#include <QFont>

class QApplication;

namespace rotamint::ui {

// Locale ja_JP, qtbase_ja translations, the application font, and titles without the program's
// name appended (so the message boxes read エラー / 情報 / 警告 in both programs).
void setupApplication(QApplication& app);
// Whether the system converts CP932, which every data file needs. When it does not, shows the
// load's error box with the reason (and prints it to standard error) and returns false: the
// program then ends with exit status 1 instead of aborting at its first text.
bool cp932Ready();
// The proportional Japanese Gothic face at a pixel height.
QFont japaneseFont(int pixelHeight, bool bold = false);

// Shows the wait cursor for its lifetime.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace rotamint::ui
