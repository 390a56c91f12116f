#include "tickmarkslider.h"

#include <QCursor>
#include <QStyleOptionSlider>
#include <QStylePainter>

void TickmarkSlider::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // What QSlider's own painting adds to the option: the pressed or hovered part.
    if (isSliderDown()) {
        option.activeSubControls = QStyle::SC_SliderHandle;
        option.state |= QStyle::State_Sunken;
    } else if (underMouse()) {
        option.activeSubControls = style()->hitTestComplexControl(
            QStyle::CC_Slider, &option, mapFromGlobal(QCursor::pos()), this);
    }
    if (tickPosition() != NoTicks) {
        option.subControls = QStyle::SC_SliderTickmarks;
        painter.drawComplexControl(QStyle::CC_Slider, option);
    }
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}
