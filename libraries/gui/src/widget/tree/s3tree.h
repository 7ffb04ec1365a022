#pragma once

// The tree as screens and controllers see it, in both looks. What the
// controllers need of it so far is declared here; the looks fill it in.

#include "widget/s3pane.h"

class s3Tree : public s3Pane
{
public:
    ~s3Tree() override = default;

    // Rows counted over the expanded items, top to bottom.
    virtual int rowCount() const { return 0; }
    // Makes a row the current one; nothing for a row outside the tree.
    virtual void setCurrentRow(int) {}

protected:
    explicit s3Tree(s3IWidget* parent = nullptr) : s3Pane(parent) {}
};
