#include "testaus/s3testwidgets.h"

#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "widget/filedialog/s3filefilter.h"
#include "testaus/s3testscreens.h"
#include "widget/browser/s3browser.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorwin.h"
#include "widget/filedialog/s3filedialog.h"
#include "widget/image/s3animatedimagepane.h"
#include "widget/s3widgetdataitem.h"
#include "widget/tree/s3tree.h"

#include <QDebug>
#include <iterator>
#include <QUrl>

namespace {

s3IWidget* frameWidget(const s3EventModel* model, const char* name)
{
    s3DocWindow* frame = model->aktFrame();
    return frame != nullptr ? s3FrameWidgetNamed(frame, QString::fromLatin1(name)) : nullptr;
}

} // namespace

// --- Animated image -----------------------------------------------------------

s3TestAnimatedImagePaneEventModel::s3TestAnimatedImagePaneEventModel() = default;
s3TestAnimatedImagePaneEventModel::~s3TestAnimatedImagePaneEventModel() = default;

void s3TestAnimatedImagePaneEventModel::initWidgets()
{
    if (aktFrame() == nullptr)
        return;
    m_image = dynamic_cast<s3AnimatedImagePane*>(frameWidget(this, "image"));
    m_imageEdit = frameWidget(this, "imageEdit");
    if (m_imageEdit != nullptr)
        m_imageEdit->setText(s3Literal(":/images/vozu-loader.gif"));
}

void s3TestAnimatedImagePaneEventModel::recvEvent(s3Event& event)
{
    s3String fileName;
    if (event.type() == s3EventClick && event.fieldName() == QLatin1String("openButton"))
        fileName = s3FileDialog::getOpenFileName(nullptr, s3Literal("Open images"), s3String(), s3String(),
                                                 s3Literal("gif"),
                                                 {s3FileFilter(s3Literal("Images"), s3Literal("*.gif"))});
    else if (event.type() == s3EventReturn && event.fieldName() == QLatin1String("imageEdit"))
        fileName = event.fieldText();
    if (fileName.isEmpty())
        return s3EventModel::recvEvent(event);
    if (m_imageEdit != nullptr)
        m_imageEdit->setText(fileName);
    if (m_image != nullptr)
        m_image->loadImage(fileName);
}

s3EventModel* test_animatedImagePane()
{
    return test_openLayoutFile(s3Literal("widgettest-animatedimagepane.lay"), new s3TestAnimatedImagePaneEventModel,
                               s3String());
}

// --- Browser ------------------------------------------------------------------

s3TestBrowserEventModel::s3TestBrowserEventModel() = default;
s3TestBrowserEventModel::~s3TestBrowserEventModel() = default;

void s3TestBrowserEventModel::initWidgets()
{
    browserEventModel::initWidgets();
    if (aktFrame() == nullptr)
        return;
    m_browser = dynamic_cast<s3Browser*>(frameWidget(this, "browser"));
    s3IWidget* editor = frameWidget(this, "javascriptEditor");
    if (auto* qtEditor = dynamic_cast<s3Editor*>(editor)) {
        m_editor = qtEditor;
        qtEditor->appendText(s3Literal("Javascript eingeben und dann den Button 'Execute' anklicken."), true);
    } else if (auto* nativeEditor = dynamic_cast<s3EditorWin*>(editor)) {
        // The native editor has no page to run a script on; it says so.
        nativeEditor->appendText(s3Literal("Ausführen von Javascript geht nur mit QWebEngine.\n"), false);
    }
}

void s3TestBrowserEventModel::recvEvent(s3Event& event)
{
    if (m_browser == nullptr)
        return browserEventModel::recvEvent(event);
    if (event.type() == s3EventReturn && event.fieldName() == QLatin1String("urlEdit")) {
        m_browser->setUrl(s3String(QUrl::fromUserInput(event.fieldText()).toString()));
        return;
    }
    if (event.type() == s3EventClick && event.fieldName() == QLatin1String("executeJavascriptButton") &&
        m_editor != nullptr && m_browser->view() != nullptr)
        m_browser->view()->runScript(m_editor->text(), [](const QVariant& result) { qDebug() << result; });
    browserEventModel::recvEvent(event);
}

s3EventModel* test_browser()
{
    return test_openLayoutFile(s3Literal("testbrowser.lay"), new s3TestBrowserEventModel, s3String());
}

// --- Tree ---------------------------------------------------------------------

s3EventModel* test_tree()
{
    s3EventModel* model = test_openLayoutFile(s3Literal("widgettest-treescreen.lay"), nullptr, s3String());
    if (model == nullptr || model->aktFrame() == nullptr)
        return model;
    // The pictures of the entries that bring none; the native tree keeps its
    // image list from here on, so the entries' own pictures show as well.
    if (auto* tree = dynamic_cast<s3Tree*>(frameWidget(model, "baum")))
        tree->setTreeImages(s3Literal("icon:folder_opened"), s3Literal("icon:folder_closed"), s3Literal("icon:text"));
    // Level, status ("+" expanded, "-" collapsed, "=" no children, " " leaf),
    // icon (empty: the tree's default), text and tip of each row.
    static const char* const rows[][5] = {
        {"1", "+", "icon:information", "Node expanded", "Tooltip node expanded"},
        {"2", " ", "icon:stop", "Item 1", "Tooltip item 1"},
        {"2", " ", "icon:date", "Item 2 with space at end ", "Tooltip item 2 with space at end "},
        {"2", " ", "", "Item 3 default icon", "Tooltip item 3"},
        {"2", "+", "", "Node expanded default icon", "Tooltip node expanded default icon"},
        {"3", " ", "icon:lock", "Item 4 no tooltip", ""},
        {"1", "-", "icon:ball_blue", "Node collapsed", "Tooltip node collapsed"},
        {"1", "-", "", "Node collapsed default icon", "Tooltip node collapsed default icon"},
        {"1", "=", "icon:search", "Node without children", "Tooltip node without children"},
        {"1", "=", "", "Node without children default icon", "Tooltip node without children default icon"},
    };
    static const char* const properties[] = {"tbaumstufe", "tbaumstat", "tbaumicon", "tbaumtext", "tbauminfo"};
    for (int row = 0; row < int(std::size(rows)); ++row)
        for (int p = 0; p < 5; ++p) {
            s3ChildNameKey key;
            key.m_name = s3String(QString::fromLatin1(properties[p]));
            model->setChildTextByName(key, s3WidgetDataItem(s3String(QString::fromLatin1(rows[row][p])), s3String(),
                                                            Qt::transparent, Qt::transparent, false, row));
        }
    return model;
}
