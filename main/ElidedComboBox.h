#pragma once
// A pick-only drop-down list that cuts a text too long for it with an ellipsis (…) instead of
// clipping it mid-character, and gives the whole text as its tooltip.
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace rotamint {

class ElidedComboBox : public QComboBox {
public:
    explicit ElidedComboBox(QWidget* parent = nullptr) : QComboBox(parent) {
        connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) { setToolTip(text); });
    }

    // The current text as the box shows it.
    QString shownText() const {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        return fontMetrics().elidedText(opt.currentText, Qt::ElideRight, field.width() - 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        opt.currentText = shownText();
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

}  // namespace rotamint
