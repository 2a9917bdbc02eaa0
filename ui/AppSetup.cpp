#include "AppSetup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>

#include "text/Codec.h"

namespace rotamint::ui {

bool cp932Ready() {
    std::string reason;
    if (cp932Available(reason)) return true;
    const std::string text = cp932MissingText(reason);
    std::fputs(text.c_str(), stderr);
    QMessageBox::critical(nullptr, QStringLiteral("エラー"), QString::fromUtf8(text).trimmed());
    return false;
}

void setupApplication(QApplication& app) {
    // Every window and box carries exactly the title it sets. With a display name, the window
    // system appends it to each title, and the boxes would read "エラー — Rotamint" in one
    // program and "エラー" in the other; an empty name turns that off.
    QGuiApplication::setApplicationDisplayName(QString());
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* tr = new QTranslator(&app);
    if (tr->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(tr);
    QApplication::setFont(japaneseFont(15));
}

QFont japaneseFont(int pixelHeight, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                   QStringLiteral("VL PGothic")});
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    return f;
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace rotamint::ui
