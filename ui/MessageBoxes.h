#pragma once
// Every modal box of the programs goes through this interface: the Qt boxes in the programs,
// a scripted one in the tests that answers and records each box.
#include <QString>
#include <deque>
#include <memory>
#include <vector>

class QWidget;

namespace rotamint::ui {

enum class BoxKind { Error, Information, Warning };
// YesNoDefaultNo: いいえ is the default button, so Enter does not do what cannot be undone.
// YesNoCancelDefaultCancel: キャンセル is, where both はい and いいえ lose something (replace
// someone else's save, or drop one's own changes).
enum class BoxButtons { Ok, YesNo, YesNoCancel, YesNoDefaultNo, YesNoCancelDefaultCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // text: lines joined by CR, as the stores build them.
    virtual BoxAnswer show(BoxKind kind, const QString& text, BoxButtons buttons) = 0;
    // The same box with more behind a details button (the path, the system's reason, the
    // malformed line of a failed load); an empty detail shows the plain box.
    virtual BoxAnswer showDetailed(BoxKind kind, const QString& text, const QString& detail, BoxButtons buttons) {
        (void)detail;
        return show(kind, text, buttons);
    }

    BoxAnswer error(const QString& text) { return show(BoxKind::Error, text, BoxButtons::Ok); }
    BoxAnswer info(const QString& text) { return show(BoxKind::Information, text, BoxButtons::Ok); }
    BoxAnswer warning(const QString& text) { return show(BoxKind::Warning, text, BoxButtons::Ok); }
    BoxAnswer error(const QString& text, const QString& detail) {
        return showDetailed(BoxKind::Error, text, detail, BoxButtons::Ok);
    }
};

// The caption of a box of a kind: エラー, 情報 or 警告, in both programs.
QString boxCaption(BoxKind kind);

// Real modal boxes: captions by kind (exactly those words, without the program's name),
// buttons はい(&Y) / いいえ(&N) / OK / キャンセル.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    BoxAnswer show(BoxKind kind, const QString& text, BoxButtons buttons) override;
    BoxAnswer showDetailed(BoxKind kind, const QString& text, const QString& detail, BoxButtons buttons) override;

private:
    QWidget* parent_;
};

// For tests: answers from a queue (the default button, as Enter would, when the queue is empty)
// and records every box shown.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        BoxKind kind;
        QString text;
        BoxButtons buttons;
        BoxAnswer answer;
        QString detail = {};
    };
    void answer(BoxAnswer a) { answers_.push_back(a); }
    BoxAnswer show(BoxKind kind, const QString& text, BoxButtons buttons) override;
    BoxAnswer showDetailed(BoxKind kind, const QString& text, const QString& detail, BoxButtons buttons) override;
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() { shown_.clear(); answers_.clear(); }

private:
    std::deque<BoxAnswer> answers_;
    std::vector<Shown> shown_;
};

}  // namespace rotamint::ui
