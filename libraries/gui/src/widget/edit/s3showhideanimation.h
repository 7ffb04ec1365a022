#pragma once

// Slides a widget in or out by animating its maximum height in 200 ms.
#include <QPropertyAnimation>

class s3ShowHideAnimation : public QPropertyAnimation
{
    Q_OBJECT
public:
    // The widget is the animation's target and parent.
    explicit s3ShowHideAnimation(QWidget* widget);
    ~s3ShowHideAnimation() override;
};
