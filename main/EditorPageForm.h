#pragma once
// The frame of an editor tab's page: the save bar at its foot (save, reload, undo, redo) and the
// store's change marker. The tab's own form fills the rest of the page; Tmain wires the buttons.
//
//   EditorPageForm f;
//   f.setupUi({.page = "TabSheet3", .save = "Button4", .saveCaption = "当番グループ保存", ...});
//   tabs->addTab(f.page, caption);  // the save bar keeps to the page's foot as it resizes
#include <QRect>

class QLabel;
class QPushButton;
class QWidget;

namespace rotamint {

struct EditorPageForm {
    struct Names {
        const char* page;
        const char* save;
        const char* saveCaption;
        const char* reload;
        const char* reloadCaption;
        const char* undo;
        const char* redo;
        const char* marker;
        QRect markerPlace;
    };
    // Where the save bar stands on a page of that height: at its foot.
    static int saveBarTop(int pageHeight) { return pageHeight - 38; }

    void setupUi(const Names& names);

    QWidget* page = nullptr;  // made here; owned by the tab control it is added to
    QPushButton* save = nullptr;
    QPushButton* reload = nullptr;
    QPushButton* undo = nullptr;  // 元に戻す, やり直し: the last stops of the page's tab chain
    QPushButton* redo = nullptr;
    QLabel* marker = nullptr;
};

}  // namespace rotamint
