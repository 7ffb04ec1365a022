/*
 * Eases a widget's maximum height over a fixed time; both ends stay 0 until set from outside.
 */
#include "widget/edit/s3showhideanimation.h"

#include <QWidget>

s3ShowHideAnimation::s3ShowHideAnimation(QWidget* widget) : QPropertyAnimation(widget, "maximumHeight", widget)
{
    setStartValue(0);
    setEndValue(0);
    setDuration(200);
    setEasingCurve(QEasingCurve::InOutQuad);
}

s3ShowHideAnimation::~s3ShowHideAnimation() = default;
