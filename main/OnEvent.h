#pragma once
// Runs a function when a widget is shown or resized: the editor pages lay out their controls
// for the size they get, and the group editor builds its rows when first shown.
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

namespace rotamint {

class OnEvent : public QObject {
public:
    OnEvent(QWidget* w, QEvent::Type type, std::function<void()> f) : QObject(w), type_(type), f_(std::move(f)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_) f_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> f_;
};

inline void onShow(QWidget* w, std::function<void()> f) { new OnEvent(w, QEvent::Show, std::move(f)); }
inline void onResize(QWidget* w, std::function<void()> f) { new OnEvent(w, QEvent::Resize, std::move(f)); }

}  // namespace rotamint
