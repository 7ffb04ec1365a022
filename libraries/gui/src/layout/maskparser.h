#pragma once

#include "layout/s3layoutelement.h"
#include "layout/s3layoutsource.h"
#include "layout/s3layoutwarnings.h"

#include <core/s3string.h>

#include <QStringList>

#include <memory>

class s3EventModel;
class s3LayoutScanner;

// The layout parser: reads layout text by recursive descent into an element tree
// (s3LayoutElement) and creates no widget; the generator builds windows from the
// tree. Every read either completes or leaves its target untouched and reports
// the line, the column and what was expected.
class maskParser
{
public:
    // Over a file name (or ":/" resource) when isFile, else over the layout text.
    maskParser(const s3String& source, bool isFile, s3EventModel* model = nullptr);
    explicit maskParser(const s3LayoutSource& source, s3EventModel* model = nullptr);
    ~maskParser();
    Q_DISABLE_COPY(maskParser)

    // Values of "${1}", "${2}", ...; set before the first read.
    void setVariables(const QStringList& values) { m_variables = values; }
    void addVariable(const s3String& value) { m_variables.append(value); }

    bool fileError() const { return m_source.fileError(); }
    // True when the source holds no statement (only blanks and comments).
    bool atEnd();

    // A whole layout: one or more DIALOG/FRAME blocks, appended to the document.
    bool readLayout(s3LayoutElement& document);
    // Elements read into an open container; its grid cursor continues.
    bool readPane(s3LayoutElement& target);
    // TITLE, TREENODE blocks and ITEM leaves read into a tree (or a tree node).
    bool readTreeItems(s3LayoutElement& tree);

    bool hasError() const { return !m_errorText.isEmpty(); }
    // "line %1, column %2: %3", or the file's error text.
    const s3String& errorText() const { return m_errorText; }
    int errorLine() const { return m_errorLine; }
    int errorColumn() const { return m_errorColumn; }
    // Remarks that did not stop reading: unknown attributes skipped, negative grid
    // numbers, unset variables; at most s3LayoutWarnings::kMaxKept of them and a
    // last line that counts the others.
    QStringList warnings() const;

    s3EventModel* model() const { return m_model; }
    const s3LayoutSource& source() const { return m_source; }

    // Nesting deeper than this is refused rather than risking the stack.
    static constexpr int kMaxDepth = 100;

private:
    class Reader;
    enum class Goal { Layout,
                      Pane,
                      TreeItems };
    bool read(s3LayoutElement& target, Goal goal);
    s3LayoutScanner& scanner();

    s3LayoutSource m_source;
    s3EventModel* m_model = nullptr;
    QStringList m_variables;
    std::unique_ptr<s3LayoutScanner> m_scanner;
    s3LayoutWarnings m_warnings;
    s3String m_errorText;
    int m_errorLine = 0;
    int m_errorColumn = 0;
};
