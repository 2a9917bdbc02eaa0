#pragma once
// The Tab order of the window's controls, in one place: a chain of widgets that Tab walks in
// the given order, the controls of a frame that Tab stops at, and the order of an editor page,
// which has to be set again once the page has been placed in the tab control (placing a page
// re-threads its focus chain into the window's).
#include <QWidget>
#include <vector>

namespace rotamint {

// Tab goes from each widget of `order` to the next. Null entries are skipped.
void setTabChain(const std::vector<QWidget*>& order);
// The controls inside a widget that Tab stops at, in the order they were made.
std::vector<QWidget*> tabStops(const QWidget* w);
// setTabChain now and again whenever the page is placed in a new parent.
void keepTabOrder(QWidget* page, const std::vector<QWidget*>& order);

}  // namespace rotamint
