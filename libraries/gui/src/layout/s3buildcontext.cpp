/*
 * Holds what element makers need while a window is built: the current parent, measures of the
 * dialog font, server item data and the first error. The constructor fixes font and metrics, and
 * setItemInfos must run before any childInfo call that should find its entries. Building is
 * recursive: buildChildren hands each child to the generator with the parent switched for that
 * time, and a maker may call back for its own content. A recorded failure ends these loops at
 * every level.
 */
#include "layout/s3buildcontext.h"

#include "event/s3func.h"
#include "gdi/s3fontmetrics.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "layout/gridlayout.h"
#include "layout/s3layoutelement.h"
#include "layout/s3layoutgenerator.h"
#include "widget/s3iwidget.h"

#include <QApplication>

namespace {

// Falls back to the application font when there is no descriptor or no valid font behind it. If
// even that gives no valid metrics, the record keeps its defaults.
s3LayoutMetrics metricsOf(s3RefFontDescriptor* font)
{
    s3LayoutMetrics m;
    s3RefFont* ref = font ? font->refFont() : nullptr;
    // A named local, because fm may refer to it until the function returns.
    const s3FontMetrics own(QApplication::font());
    const s3FontMetrics& fm = s3IsValidRefFont(ref) ? ref->metrics() : own;
    if (fm.valid()) {
        m.widthOfM = fm.widthOfM();
        m.averageWidth100 = fm.charsToPixels(103) - 3 * fm.widthOfM(); // 100 average characters
        m.lineSpacing = fm.lineSpacing();
    }
    return m;
}

bool isFrameKind(s3LayoutKind kind)
{
    return kind == s3LayoutKind::FrameDialog || kind == s3LayoutKind::FrameMain;
}

} // namespace

// Members are initialised in the order the class declares them: m_metrics and m_font read
// m_dialogFont, and m_fontMetrics reads m_font, so those declarations must keep their order.
s3BuildContext::s3BuildContext(s3LayoutGenerator& generator, s3EventModel* model, bool nativeWindows)
    : m_generator(generator), m_model(model), m_nativeWindows(nativeWindows),
      m_dialogFont(s3RefFontDescriptor::find(s3Literal("font_dlg"))), m_metrics(metricsOf(m_dialogFont)),
      m_font(m_dialogFont ? s3QFontOfRefFont(m_dialogFont->refFont()) : QApplication::font()), m_fontMetrics(m_font)
{
}

s3ChildInfo s3BuildContext::childInfo(const s3LayoutElement& e) const
{
    s3ChildInfo info;
    info.m_function = s3String2s3Func(e.text(s3LayoutAttr::FUNCTION));
    info.m_s3Item.m_s3ID = e.has(s3LayoutAttr::ID) ? e.number(s3LayoutAttr::ID) : -1;
    info.m_s3Item.m_s3Type = e.text(s3LayoutAttr::TYPE);
    // A TABLE element does not count as lying inside itself.
    const bool insideTable = inTable() && e.kind != s3LayoutKind::Table;
    info.m_s3Item.m_isTableItem = e.has(s3LayoutAttr::TABLEITEM) || insideTable ||
                                  s3IsTableItemKind(info.m_function);
    info.m_s3Item.m_flags = quint32(e.number(s3LayoutAttr::FLAGS, 0));
    // The image reference of a "DVB1" field is the parser's mark, not the server's.
    if (info.m_s3Item.m_s3Type == QLatin1String("DVB1"))
        info.m_s3Item.m_flags |= 0x40;
    info.m_name = e.name();
    info.m_nameIsTableItem = info.m_s3Item.m_isTableItem;
    info.m_name2 = e.text(s3LayoutAttr::NAME2);
    info.m_columnLimit = e.number(s3LayoutAttr::MAXCHAR, -1);
    info.m_mandatory = e.has(s3LayoutAttr::MANDATORY);
    info.m_eventModel = m_model;
    // Only an element without ID is looked up, and its own TYPE, NAME2 and MAXCHAR win over the
    // entry found. TABLEITEM alone does not select the table's entries; the element must be inside
    // a TABLE.
    if (!e.has(s3LayoutAttr::ID) && !info.m_name.isEmpty()) {
        const QHash<QString, II>& infos = insideTable ? m_tableInfos : m_headerInfos;
        const auto it = infos.constFind(info.m_name);
        if (it != infos.constEnd()) {
            info.m_s3Item.m_s3ID = it->s3ID();
            if (info.m_s3Item.m_s3Type.isEmpty())
                info.m_s3Item.m_s3Type = it->s3Type();
            if (info.m_name2.isEmpty())
                info.m_name2 = it->name2();
            // With no MAXCHAR the limit is -1, so an entry's 30 is taken while an entry's 0 leaves
            // -1.
            if (info.m_columnLimit < 0 && it->maxChar() > 0)
                info.m_columnLimit = it->maxChar();
        }
    }
    return info;
}

// Replaces both earlier sets. Where a name occurs twice in one list, the later entry wins.
void s3BuildContext::setItemInfos(const QVector<II>& header, const QVector<II>& table)
{
    m_headerInfos.clear();
    m_tableInfos.clear();
    for (const II& info : header)
        m_headerInfos.insert(info.name(), info);
    for (const II& info : table)
        m_tableInfos.insert(info.name(), info);
}

QRect s3BuildContext::initialGeometry(const s3LayoutElement& e) const
{
    const s3LayoutAttribute* dim = e.find(s3LayoutAttr::DIM);
    if (!dim)
        return QRect(0, 0, 0, 0);
    return QRect(0, 0, m_metrics.charsToPixels(dim->numbers[0]), m_metrics.linesToPixels(dim->numbers[1]));
}

// A null parent builds nothing and counts as success.
bool s3BuildContext::buildChildren(const s3LayoutElement& element, s3IWidget* parent)
{
    if (parent == nullptr)
        return true;
    // The grid is set before the children are built, so it is already there when their makers run.
    if (element.kind == s3LayoutKind::Pane || element.kind == s3LayoutKind::Page || isFrameKind(element.kind))
        parent->setGridLayout(newGridLayout(element));
    Scope scope(*this, parent);
    for (const s3LayoutElement& child : element.children) {
        m_generator.buildElement(child);
        // Later siblings are not built once an error is recorded.
        if (failed())
            break;
    }
    return !failed();
}

s3IWidget* s3BuildContext::build(const s3LayoutElement& element, s3IWidget* parent)
{
    Scope scope(*this, parent);
    return m_generator.buildElement(element);
}

std::unique_ptr<GridLayout> s3BuildContext::newGridLayout(const s3LayoutElement& e) const
{
    // A frame keeps the dialog's distance to its border. A pane sits flush
    // left, top and bottom, where its controls bring their own indent, but
    // keeps that distance on the right, so that a field that fills its row
    // ends where the indent on the left begins; NORIGHTMARGIN gives it up.
    QMargins margins;
    if (isFrameKind(e.kind))
        margins = QMargins(0, m_metrics.vertSpacing, m_metrics.horzSpacing, m_metrics.vertSpacing);
    else if (e.kind == s3LayoutKind::Pane)
        margins.setRight(m_metrics.horzSpacing);
    // The order matters: NOMARGINS clears the margins before the page extra is added, so a PAGE
    // with NOMARGINS still has a top margin of 3.
    if (e.has(s3LayoutAttr::NOMARGINS))
        margins = QMargins();
    if (e.has(s3LayoutAttr::NORIGHTMARGIN))
        margins.setRight(0);
    if (e.kind == s3LayoutKind::Page)
        margins.setTop(margins.top() + kPageTopExtra);
    const int spacing = e.has(s3LayoutAttr::NOVERTSPACING) ? 0 : m_metrics.vertSpacing;
    return std::make_unique<GridLayout>(e.gridColumns(), margins, spacing);
}

void s3BuildContext::fail(const s3LayoutElement& e, const QString& what)
{
    if (failed())
        return; // the first error is the one that stopped the build
    m_errorLine = e.line;
    m_errorColumn = e.column;
    m_errorText = s3String(QStringLiteral("line %1, column %2: %3")).arg(e.line).arg(e.column).arg(what);
}

void s3BuildContext::warn(const s3LayoutElement& e, const QString& what)
{
    // The free text is filled in last, so a "%1" within it is not taken for a placeholder.
    const QString text = QStringLiteral("line %1, column %2: %3").arg(e.line).arg(e.column).arg(what);
    m_warnings.append(text);
}
