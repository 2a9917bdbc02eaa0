/*
 * Connects a QLineEdit to the NumericEntry model, which decides what each key does to the number.
 * An event first copies the edit's caret and selection into the model with takeSelection(), the
 * model acts, and react() writes its text back through display() and carries out the beep or focus
 * move. Keys the model does not handle go to the base class, after which the selection is copied
 * again. Changes the edit makes by itself arrive through onTextEdited(). showing_ marks the box's
 * own writes so they are not read back as input.
 */
#include "NValEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>

namespace rotamint {

namespace {

EntryKey entryKey(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Backspace: return EntryKey::Backspace;
        case Qt::Key_Left: return EntryKey::Left;
        case Qt::Key_Home: return EntryKey::Home;
        case Qt::Key_Delete: return EntryKey::Delete;
        case Qt::Key_Escape: return EntryKey::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter: return EntryKey::Enter;
        case Qt::Key_Up: return EntryKey::Up;
        case Qt::Key_Down: return EntryKey::Down;
        // Right, End, Tab and the character keys end up here; keyPressEvent() then treats them as
        // typed text or leaves them to the edit.
        default: return EntryKey::Other;
    }
}

// Shift+arrows and the like select text: those keys are the edit's, the number is unchanged.
bool withShift(const QKeyEvent* e) { return (e->modifiers() & Qt::ShiftModifier) != 0; }

}  // namespace

TNValEdit::TNValEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A number box closes the Japanese input method: the keys must arrive as keys.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QLineEdit::textEdited, this, &TNValEdit::onTextEdited);
    display();
}

void TNValEdit::setValue(double v) {
    entry_.setValue(v);
    display();
}

void TNValEdit::setMaxDigits(int digits) {
    entry_.setMaxDigits(digits);
    display();
}

void TNValEdit::setFixDecimal(int decimals) {
    entry_.setFixDecimal(decimals);
    display();
}

void TNValEdit::setZeroDisplay(bool on) {
    entry_.setZeroDisplay(on);
    display();
}

void TNValEdit::setPrmtNegative(bool on) {
    entry_.setPrmtNegative(on);
    display();
}

void TNValEdit::setPutAComma(bool on) {
    entry_.setPutAComma(on);
    display();
}

void TNValEdit::display() {
    showing_ = true;
    const QString t = QString::fromStdString(entry_.text());
    // setText() clears the undo history and moves the caret, so it is skipped when the text is
    // already right.
    if (text() != t) setText(t);
    if (entry_.selectionLength() > 0) setSelection(entry_.selectionStart(), entry_.selectionLength());
    else setCursorPosition(entry_.caret());
    showing_ = false;
}

void TNValEdit::takeSelection() {
    if (hasSelectedText()) entry_.setSelection(selectionStart(), static_cast<int>(selectedText().size()));
    else entry_.setSelection(cursorPosition(), 0);
}

void TNValEdit::react(const Reaction& r) {
    // Shown before the focus moves, as leaving the box runs focusOutEvent() at once.
    display();
    if (r.beep) QApplication::beep();
    switch (r.focus) {
        case FocusMove::Next: focusNextChild(); break;
        case FocusMove::Previous: focusPreviousChild(); break;
        case FocusMove::None: break;
    }
}

// Text changed by the edit itself (context menu paste, cut, undo, delete): read it as a number.
void TNValEdit::onTextEdited(const QString& t) {
    if (showing_) return;
    react(entry_.setText(t.toStdString()));
    emit editedWithoutKey();
}

void TNValEdit::keyPressEvent(QKeyEvent* e) {
    // The model works at its own caret, which may lag behind the edit's, so it is brought up to
    // date before any key is handled.
    takeSelection();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    if (ctrl && e->key() == Qt::Key_V) {
        const QString clip = QApplication::clipboard()->text();
        if (entry_.readOnly) return;
        // A clipboard without text is passed as nullopt, which keeps it apart from a real string.
        react(clip.isEmpty() ? entry_.paste(std::nullopt) : entry_.paste(clip.toStdString()));
        return;
    }
    if (ctrl && e->key() == Qt::Key_X) {
        if (entry_.readOnly) return;
        // Copied before the cut, since react() rewrites the text and the selection.
        if (hasSelectedText()) QApplication::clipboard()->setText(selectedText());
        react(entry_.cut());
        return;
    }
    if (ctrl && e->key() == Qt::Key_Z) {
        if (entry_.readOnly) return;
        // The edit steps back first, and the text it arrives at is what the model gets.
        undo();
        react(entry_.undo(text().toStdString()));
        return;
    }
    if (ctrl && e->key() == Qt::Key_C) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const EntryKey key = entryKey(e);
    // Shift+Left is left out so that it falls through to the edit, which extends the selection.
    if (key != EntryKey::Other && !(withShift(e) && key == EntryKey::Left)) {
        const Reaction r = entry_.pressKey(key);
        if (r.handled) {
            react(r);
            return;
        }
        emit keyDown();
        if (key == EntryKey::Enter) {
            // An ignored event travels on to the parent widget; returning here also keeps it from
            // the base class.
            e->ignore();  // the window may use Enter
            return;
        }
        QLineEdit::keyPressEvent(e);
        takeSelection();
        return;
    }
    // Every other key is reported on its way down; a character it types then goes to the model,
    // never to the edit.
    emit keyDown();
    const QString typed = e->text();
    if (!typed.isEmpty() && !ctrl && typed.at(0).isPrint()) {
        // One event can carry several characters. Their beeps are gathered so that a refused "ab"
        // sounds once, and toUcs4() joins surrogate pairs into one character.
        Reaction all;
        for (const char32_t c : typed.toUcs4()) {
            const Reaction r = entry_.typeChar(c);
            all.beep = all.beep || r.beep;
        }
        react(all);
        return;
    }
    QLineEdit::keyPressEvent(e);
    takeSelection();
}

void TNValEdit::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    emit keyUp();
}

void TNValEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // The model is told whether the mouse gave the focus, and its answer decides whether the whole
    // text gets selected.
    if (entry_.focusIn(e->reason() == Qt::MouseFocusReason)) entry_.setSelection(0, static_cast<int>(text().size()));
    display();
}

void TNValEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    entry_.focusOut();
    // Read before setText(), which drops the selection. display() is not used here because it
    // would apply the model's caret and selection to a box being left.
    const bool keep = hasSelectedText();
    showing_ = true;
    const QString t = QString::fromStdString(entry_.text());
    if (text() != t) setText(t);
    showing_ = false;
    if (!keep) deselect();
}

void TNValEdit::mouseReleaseEvent(QMouseEvent* e) {
    // The base class settles the caret and selection first; only then can they be copied into the
    // model.
    QLineEdit::mouseReleaseEvent(e);
    takeSelection();
    entry_.mouseReleased();
    display();
}

}  // namespace rotamint
