/*
 * Shows a message box and turns the button that closed it into a BoxAnswer, either through a real
 * QMessageBox or from a queue of prepared answers. In both classes show passes an empty detail to
 * showDetailed, which does the work. The Qt version blocks in exec until the box closes; the
 * scripted one returns at once and keeps a record.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace rotamint::ui {

QString boxCaption(BoxKind kind) {
    switch (kind) {
        case BoxKind::Error: return QStringLiteral("エラー");
        case BoxKind::Information: return QStringLiteral("情報");
        case BoxKind::Warning: return QStringLiteral("警告");
    }
    return {};
}

// Both functions need their overrides: the base showDetailed calls show, so without the override
// below the two would call each other endlessly.
BoxAnswer QtMessageBoxes::show(BoxKind kind, const QString& text, BoxButtons buttons) {
    return showDetailed(kind, text, QString(), buttons);
}

BoxAnswer QtMessageBoxes::showDetailed(BoxKind kind, const QString& text, const QString& detail, BoxButtons buttons) {
    // The box belongs to the window the user works in (a dialog over the main window, say):
    // it stands over that window, and when it closes the window manager gives the keyboard back
    // to that window rather than to the main one behind it.
    const QPointer<QWidget> owner = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : parent_;
    QMessageBox box(owner);
    box.setWindowTitle(boxCaption(kind));
    switch (kind) {
        case BoxKind::Error: box.setIcon(QMessageBox::Critical); break;
        case BoxKind::Information: box.setIcon(QMessageBox::Information); break;
        case BoxKind::Warning: box.setIcon(QMessageBox::Warning); break;
    }
    QString shownText = text;
    // Each CR becomes one line break, so "A\rB" shows as two lines, while a CR LF pair would leave
    // an empty line between them.
    shownText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shownText);
    if (!detail.isEmpty()) {
        QString shownDetail = detail;
        shownDetail.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        box.setDetailedText(shownDetail);
    }
    // Buttons not added stay null, which the comparisons after exec rely on.
    QPushButton *yes = nullptr, *no = nullptr, *ok = nullptr, *cancel = nullptr;
    if (buttons == BoxButtons::Ok) {
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
    } else {
        yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        if (buttons == BoxButtons::YesNoCancel || buttons == BoxButtons::YesNoCancelDefaultCancel) {
            cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
            // Esc and the title bar's close count as a click on the escape button, so they answer
            // Cancel here and No in a box without キャンセル.
            box.setEscapeButton(cancel);
        } else {
            box.setEscapeButton(no);
        }
        // cancel is not null when chosen here, since the branch above adds it for that same value.
        box.setDefaultButton(buttons == BoxButtons::YesNoDefaultNo             ? no
                             : buttons == BoxButtons::YesNoCancelDefaultCancel ? cancel
                                                                               : yes);
    }
    box.exec();
    if (owner && owner->isVisible() && owner != QApplication::activeWindow()) owner->activateWindow();
    const auto* clicked = box.clickedButton();
    // Must come before the comparisons: in an Ok box yes is null too, so a null clicked would
    // match it and answer Yes.
    if (clicked == nullptr) {
        switch (buttons) {
            case BoxButtons::Ok: return BoxAnswer::Ok;
            case BoxButtons::YesNoCancel:
            case BoxButtons::YesNoCancelDefaultCancel: return BoxAnswer::Cancel;
            default: return BoxAnswer::No;
        }
    }
    if (clicked == yes) return BoxAnswer::Yes;
    if (clicked == no) return BoxAnswer::No;
    if (clicked == cancel) return BoxAnswer::Cancel;
    return BoxAnswer::Ok;
}

BoxAnswer ScriptedMessageBoxes::show(BoxKind kind, const QString& text, BoxButtons buttons) {
    return showDetailed(kind, text, QString(), buttons);
}

BoxAnswer ScriptedMessageBoxes::showDetailed(BoxKind kind, const QString& text, const QString& detail,
                                             BoxButtons buttons) {
    // The default answer; YesNo and YesNoCancel both fall through to Yes.
    BoxAnswer a = buttons == BoxButtons::Ok                         ? BoxAnswer::Ok
                  : buttons == BoxButtons::YesNoDefaultNo           ? BoxAnswer::No
                  : buttons == BoxButtons::YesNoCancelDefaultCancel ? BoxAnswer::Cancel
                                                                    : BoxAnswer::Yes;
    // A queued answer wins, oldest first, and is not checked against the buttons: a queued Cancel
    // is returned even for an Ok box.
    if (!answers_.empty()) {
        a = answers_.front();
        answers_.pop_front();
    }
    // The text is recorded as passed in, with its CRs, unlike what the Qt box displays.
    shown_.push_back({kind, text, buttons, a, detail});
    return a;
}

}  // namespace rotamint::ui
