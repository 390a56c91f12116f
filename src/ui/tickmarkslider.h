#pragma once

#include <QSlider>

// A slider whose tick marks look alike on every slider of the window. Qt's Fusion style paints
// them in a colour that its drawing of the groove changes only when the groove's highlight is not
// in its pixmap cache yet: the first slider painted got blue ticks and the other grey ones, so
// channel 1 looked selected. The ticks are painted on their own, before the groove; keyboard
// focus still shows in them, as Fusion means it to.
class TickmarkSlider : public QSlider
{
public:
    using QSlider::QSlider;

protected:
    void paintEvent(QPaintEvent *event) override;
};
