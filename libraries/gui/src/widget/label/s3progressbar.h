#pragma once

// A pane that holds a Qt progress bar filling it; its owner (a download
// dialog) finds the QProgressBar child and sets range and value. Under a
// native parent the pane stays empty.
#include "widget/s3pane.h"

class QProgressBar;

class s3ProgressBar : public s3Pane
{
public:
    explicit s3ProgressBar(s3IWidget* parent);

    QProgressBar* progressBar() const { return m_progressBar; }
    void sizeChanged(int width, int height) override;

private:
    QProgressBar* m_progressBar = nullptr;
};
