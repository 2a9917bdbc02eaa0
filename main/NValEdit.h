#pragma once
// The numeric entry box: a one-line edit that holds a number typed like on a pocket calculator.
// The rules live in the core's NumericEntry; this class hands it the keys, characters, focus and
// mouse of a QLineEdit, shows its text, caret and selection, and beeps when it refuses a key.
//
//   auto* box = new TNValEdit(parent);
//   box->setMaxDigits(2); box->setFixDecimal(0); box->setZeroDisplay(true);
//   connect(box, &TNValEdit::keyUp, ...);   // read box->value() there
#include <QLineEdit>

#include "editing/NumericEntry.h"

namespace rotamint {

class TNValEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNValEdit(QWidget* parent = nullptr);

    double value() const { return entry_.value(); }
    void setValue(double v);

    void setMaxDigits(int digits);
    void setFixDecimal(int decimals);
    void setZeroDisplay(bool on);
    void setPrmtNegative(bool on);
    void setPutAComma(bool on);
    NumericEntry& entry() { return entry_; }

signals:
    // A key the box leaves to the ordinary edit behaviour went down (its own keys raise nothing).
    void keyDown();
    // Every key release.
    void keyUp();
    // The value changed without a key of the box's own: a paste or cut from the context menu.
    void editedWithoutKey();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void react(const Reaction& r);
    void display();          // the model's text, caret and selection into the edit
    void takeSelection();    // the edit's caret and selection into the model
    void onTextEdited(const QString& text);

    NumericEntry entry_;
    bool showing_ = false;
};

}  // namespace rotamint
