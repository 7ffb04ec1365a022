#pragma once

#include "layout/maskparser.h"

#include <QStringList>

// Reads a whole layout and returns the compact dump of its tree, or "ERROR: "
// and the parser's message.
inline QString parseLayoutDump(const QString& text, const QStringList& variables = QStringList(),
                               bool withAttributes = false)
{
    maskParser parser(text, false);
    parser.setVariables(variables);
    s3LayoutElement document;
    if (!parser.readLayout(document))
        return QStringLiteral("ERROR: ") + parser.errorText();
    return document.dump(withAttributes);
}
