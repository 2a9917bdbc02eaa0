#pragma once
// The Tab order of an editor page's controls. A page is built before it is placed in the tab
// control, and placing it re-threads its focus chain into the window's; so the order is set
// when the page has been placed (and again at every later placing).
#include <QWidget>
#include <initializer_list>

namespace rotamint {

// Tab goes from each widget of `order` to the next, once the page sits in its window. Null
// entries are skipped.
void keepTabOrder(QWidget* page, std::initializer_list<QWidget*> order);
void keepTabOrder(QWidget* page, const QList<QWidget*>& order);

}  // namespace rotamint
