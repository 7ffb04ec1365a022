/*
 * Previews one icon of the web font, enlarged over a pixel grid and at its real size, and lets the
 * user change name, size, colours, font and description. The edit fields hold the whole input: the
 * buttons and pickers write into them or into the shared s3WebFontReader and then call
 * updatePixmap, which reads the fields, asks the reader for the pixmap and hands it to both
 * scenes. Zooming runs apart from that, from the wheel through the scene's scale factor to a
 * signal that sets the label.
 */
#include "testaus/s3fontimageviewer.h"

#include "gdi/s3webfontreader.h"
#include "widget/filedialog/s3filefilter.h"
#include "widget/button/s3pushbutton.h"
#include "widget/filedialog/s3filedialog.h"

#include <core/s3colorgradient.h>

#include <QAction>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionGraphicsItem>
#include <QVarLengthArray>
#include <QWheelEvent>

#include <algorithm>

// --- Pixmap item --------------------------------------------------------------

s3SceneAutoScalePixmapItem::s3SceneAutoScalePixmapItem()
{
    // Without ItemSendsGeometryChanges Qt does not report scale changes to itemChange, and the
    // scene rectangle would not follow the zoom.
    setFlags(ItemIsSelectable | ItemSendsGeometryChanges);
}

s3SceneAutoScalePixmapItem::~s3SceneAutoScalePixmapItem() = default;

void s3SceneAutoScalePixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (painter != nullptr && option != nullptr && scene() != nullptr) {
        const QList<QGraphicsItem*> items = scene()->items(Qt::DescendingOrder);
        // The topmost item's scale decides, so the frame appears only in an enlarged scene. It is
        // drawn before the pixmap, whose opaque pixels cover it.
        if (!items.isEmpty() && items.first()->scale() > 1.0) {
            painter->setPen(QColor(0, 0, 255, 128));
            painter->drawRect(option->exposedRect);
        }
    }
    QGraphicsPixmapItem::paint(painter, option, widget);
}

QVariant s3SceneAutoScalePixmapItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // ItemScaleChange comes before the new scale is in place and ItemScaleHasChanged after it, so
    // the second call leaves the rectangle, and with it the scroll range, at the enlarged size.
    if ((change == ItemScaleChange || change == ItemScaleHasChanged) && scene() != nullptr)
        scene()->setSceneRect(scene()->itemsBoundingRect());
    return QGraphicsPixmapItem::itemChange(change, value);
}

// --- Grid scene ---------------------------------------------------------------

s3ImageGridScene::s3ImageGridScene(QObject* parent) : QGraphicsScene(parent), m_item(new s3SceneAutoScalePixmapItem)
{
    // The scene owns the item from here on and deletes it, so the destructor has nothing to do.
    addItem(m_item);
}

s3ImageGridScene::~s3ImageGridScene() = default;

void s3ImageGridScene::setPixmap(const QPixmap& pixmap)
{
    m_item->setPixmap(pixmap);
    // A null rectangle asks for a repaint of the whole scene, grid included.
    update(QRectF());
}

s3Pixmap s3ImageGridScene::pixmap() const
{
    return m_item != nullptr ? s3Pixmap(m_item->pixmap()) : s3Pixmap();
}

void s3ImageGridScene::setScaleFactor(int factor)
{
    if (m_item == nullptr)
        return;
    m_item->setScale(factor);
    // Sent even when the factor stays the same; the value is read back from the item, so listeners
    // get what is really set.
    emit scaleFactorChanged(scaleFactor());
}

int s3ImageGridScene::scaleFactor() const
{
    return m_item != nullptr ? int(m_item->scale()) : 1;
}

void s3ImageGridScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    // The item sits at the scene's origin, so at factor 8 one source pixel covers 8 scene units
    // and the borders are the multiples of 8. At factor 1 the lines would fill the whole
    // background, hence the early return.
    const int step = std::max(scaleFactor(), 1);
    if (step == 1)
        return;
    // Lines on the borders of the source pixels, only over the exposed part.
    const int left = int(rect.left());
    const int top = int(rect.top());
    QVarLengthArray<QLineF, 100> lines;
    // Starts at a multiple of step: with step 8, left 19 gives 16, 24 and so on. A negative left
    // of -13 gives -8, as % keeps the sign, and no border in the exposed part is missed.
    for (int x = left - left % step; x < rect.right(); x += step)
        lines.append(QLineF(x, rect.top(), x, rect.bottom()));
    for (int y = top - top % step; y < rect.bottom(); y += step)
        lines.append(QLineF(rect.left(), y, rect.right(), y));
    painter->setPen(QPen(QColor(Qt::lightGray), 1));
    painter->drawLines(lines.data(), lines.size());
}

// --- Enlarged view ------------------------------------------------------------

s3ResizeableGraphicsView::s3ResizeableGraphicsView(s3ImageGridScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent), m_scene(scene)
{
    // The grid and the frame change across the whole view with the zoom, so partial repaints would
    // not do.
    setViewportUpdateMode(FullViewportUpdate);
}

s3ResizeableGraphicsView::~s3ResizeableGraphicsView() = default;

void s3ResizeableGraphicsView::wheelEvent(QWheelEvent* event)
{
    // The wheel only zooms here; the scroll bars still scroll.
    if (m_scene == nullptr || event == nullptr || event->modifiers() != Qt::ControlModifier)
        return;
    // A usual wheel notch is 120, and 120 / 100 makes one step up, -120 one step down. Deltas from
    // -99 to 99 truncate to 0 and keep the factor, and the lower bound 1 stops the pixmap from
    // vanishing.
    const int factor = std::max(1, m_scene->scaleFactor() + event->angleDelta().y() / 100);
    m_scene->setScaleFactor(factor);
}

// --- Viewer -------------------------------------------------------------------

namespace {

// The placeholder of a colour field is more than a hint: colorFromEdit falls back on it and
// swapColors exchanges it.
QLineEdit* field(QWidget* parent, const char* name, const char* placeholder = nullptr)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (placeholder != nullptr)
        edit->setPlaceholderText(QString::fromLatin1(placeholder));
    return edit;
}

// The caption doubles as the object name, so a changed caption also changes the name the button is
// found by.
QPushButton* button(QWidget* parent, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(text));
    return b;
}

// The edit is parent of the action and context of the connection, so both end with it.
template <typename F>
void trailingAction(QLineEdit* edit, int buttonType, F&& triggered)
{
    auto* action = new QAction(s3PushButton::buttonTypeIcon(buttonType, QSize(16, 16)), QString(), edit);
    edit->addAction(action, QLineEdit::TrailingPosition);
    QObject::connect(action, &QAction::triggered, edit, std::forward<F>(triggered));
}

// Base 10 reads "010" as 10; an empty text, "0x10" or "abc" gives 0.
int decimalOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// Widgets and scenes get the viewer as parent and go with it. Members are kept only for what later
// methods read or write. Nothing is drawn here: the views stay empty until updatePixmap first
// runs.
s3FontImageViewer::s3FontImageViewer()
    : m_zoomLabel(new QLabel(this)), m_zoomScene(new s3ImageGridScene(this)),
      m_plainScene(new s3ImageGridScene(this)), m_nameEdit(field(this, "name")),
      m_widthEdit(field(this, "width", "16")), m_heightEdit(field(this, "height", "16")),
      m_colorEdit(field(this, "color", "black")), m_backgroundEdit(field(this, "background", "white")),
      m_fontFileEdit(field(this, "fontFile")), m_descriptionFileEdit(field(this, "descriptionFile"))
{
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_nameEdit->setText(QStringLiteral("toolbar:startpage"));
    auto* zoomView = new s3ResizeableGraphicsView(m_zoomScene, this);
    zoomView->setObjectName(QStringLiteral("zoomView"));
    auto* plainView = new QGraphicsView(m_plainScene, this);
    plainView->setObjectName(QStringLiteral("plainView"));
    QPushButton* savePng = button(this, "Save pixmap as PNG");
    QPushButton* brandBlack = button(this, "Brand black");
    QPushButton* brandGreen = button(this, "Brand green");
    QPushButton* reloadJson = button(this, "Reload json");
    QPushButton* swap = button(this, "Swap colors");
    QPushButton* update = button(this, "Update pixmap");
    update->setDefault(true);
    brandBlack->setToolTip(QStringLiteral("Color: white, Background: brandblack"));
    brandGreen->setToolTip(QStringLiteral("Color: white, Background: brandgreen"));

    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    grid->addWidget(m_zoomLabel, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Change zoom factor: Ctrl+MouseWheel"), this), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pixmap (100%)"), this), 0, 3);
    grid->addWidget(zoomView, 1, 0, 1, 3);
    grid->addWidget(plainView, 1, 3, 1, 2);
    // The headings stand in the order of the edit fields in the row below; moving a field to
    // another column means moving its heading too.
    const char* const headings[] = {"Name", "Width", "Height", "Color (#rrggbb)", "Background (#rrggbb)"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(headings[c]), this), 2, c);
    grid->addWidget(m_nameEdit, 3, 0);
    grid->addWidget(m_widthEdit, 3, 1);
    grid->addWidget(m_heightEdit, 3, 2);
    grid->addWidget(m_colorEdit, 3, 3);
    grid->addWidget(m_backgroundEdit, 3, 4);
    grid->addWidget(m_fontFileEdit, 4, 0, 1, 2);
    grid->addWidget(savePng, 4, 2);
    grid->addWidget(brandBlack, 4, 3);
    grid->addWidget(brandGreen, 4, 4);
    grid->addWidget(m_descriptionFileEdit, 5, 0, 1, 2);
    grid->addWidget(reloadJson, 5, 2);
    grid->addWidget(swap, 5, 3);
    grid->addWidget(update, 5, 4);

    trailingAction(m_colorEdit, s3PushButton::SubScreen, [this] { pickColor(m_colorEdit); });
    trailingAction(m_backgroundEdit, s3PushButton::SubScreen, [this] { pickColor(m_backgroundEdit); });
    trailingAction(m_fontFileEdit, s3PushButton::FileName, [this] { openWebFont(); });
    trailingAction(m_descriptionFileEdit, s3PushButton::FileName, [this] { openDescriptionFile(); });

    connect(brandBlack, &QPushButton::clicked, this, [this] { setBrandColors(QStringLiteral("brandblack")); });
    connect(brandGreen, &QPushButton::clicked, this, [this] { setBrandColors(QStringLiteral("brandgreen")); });
    connect(savePng, &QPushButton::clicked, this, [this] { savePixmap(); });
    connect(swap, &QPushButton::clicked, this, [this] { swapColors(); });
    connect(reloadJson, &QPushButton::clicked, this, [this] { reloadDescription(); });
    connect(update, &QPushButton::clicked, this, [this] { updatePixmap(); });
    // textEdited fires for typing only, not for setText. Typing a width makes the size square, and
    // a height typed afterwards stays until the width is edited again.
    connect(m_widthEdit, &QLineEdit::textEdited, m_heightEdit, &QLineEdit::setText);
    connect(m_zoomScene, &s3ImageGridScene::scaleFactorChanged, this, [this](int f) { showScaleFactor(f); });
}

s3FontImageViewer::~s3FontImageViewer() = default;

// Puts the fields into effect. Every method that changes an input ends by calling it, so the
// views, the backgrounds and the two file fields stay in step.
void s3FontImageViewer::updatePixmap()
{
    if (layout() == nullptr)
        return;
    s3WebFontReader* reader = s3WebFontReader::instance();
    const QString name = m_nameEdit->text();
    const QSize size(decimalOrZero(m_widthEdit->text()), decimalOrZero(m_heightEdit->text()));
    const QColor color = colorFromEdit(m_colorEdit);
    const QColor background = colorFromEdit(m_backgroundEdit);
    m_plainScene->setBackgroundBrush(background);
    m_zoomScene->setBackgroundBrush(background);
    bool ok = false;
    // Base 0 lets the prefix choose the number system: "0xE001" and "57345" both mean code 57345.
    // A text such as "toolbar:startpage" is no number and is looked up as an icon name, and so are
    // 0 and values above 0xFFFF, which would not fit the ushort.
    const uint code = name.toUInt(&ok, 0);
    const s3Pixmap pixmap = ok && code > 0 && code <= 0xFFFF
                                ? reader->codePixmap(ushort(code), color, size)
                                : s3WebFontIconPixmap(reader, s3String(name), color, size);
    // An unknown name or code leaves the previous image standing, though on the new background.
    if (!pixmap.isNull()) {
        m_plainScene->setPixmap(pixmap);
        m_zoomScene->setPixmap(pixmap);
        // Each successful update puts the zoom back to 8, whatever the wheel had set.
        m_zoomScene->setScaleFactor(8);
    }
    // The fields show the font and description really in use.
    m_fontFileEdit->setText(reader->fontFileName());
    m_descriptionFileEdit->setText(reader->descriptionFileName());
}

// Tries the text as a Qt colour ("white", "#ff0000"), then as a name for s3ColorFromName, first as
// typed and then with the prefix. "brandblack" is no Qt colour, so it needs these later steps.
// What none of them knows ends at the placeholder, so a half-typed name still gives a usable
// colour.
QColor s3FontImageViewer::colorFromEdit(const QLineEdit* edit) const
{
    if (edit == nullptr)
        return QColor();
    const QString text = edit->text();
    QColor color(text);
    if (!color.isValid())
        color = s3ColorFromName(s3String(text));
    if (!color.isValid())
        color = s3ColorFromName(s3String(QStringLiteral("vozuERP2015_%1").arg(text)));
    if (!color.isValid())
        color = QColor(edit->placeholderText());
    return color;
}

void s3FontImageViewer::openWebFont()
{
    const s3String file = s3FileDialog::getOpenFileName(this, s3Literal("Open Web Font"), s3String(), s3String(),
                                                        s3Literal("ttf"),
                                                        {s3FileFilter(s3Literal("True Type Fonts"), s3Literal("*.ttf"))});
    if (file.isEmpty())
        return;
    // The font goes to the reader, not into the field; updatePixmap then writes the name the
    // reader reports. A font path typed into the field is therefore not read, but overwritten.
    s3WebFontReader::instance()->setFont(file);
    updatePixmap();
}

void s3FontImageViewer::openDescriptionFile()
{
    const s3String file = s3FileDialog::getOpenFileName(
        this, s3Literal("Open Description File"), s3String(), s3String(), s3Literal("json"),
        {s3FileFilter(s3Literal("Description Files"), s3Literal("*.json"))});
    if (file.isEmpty())
        return;
    s3WebFontReader::instance()->setDescription(file);
    updatePixmap();
}

// Hands the path in the field to the reader again without a file dialog. Unlike the font field,
// this one is read, so a path typed by hand works too.
void s3FontImageViewer::reloadDescription()
{
    if (m_descriptionFileEdit->text().isEmpty())
        return;
    s3WebFontReader::instance()->setDescription(s3String(m_descriptionFileEdit->text()));
    updatePixmap();
}

void s3FontImageViewer::pickColor(QLineEdit* edit)
{
    if (edit == nullptr)
        return;
    QColorDialog dialog(colorFromEdit(edit), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // name() gives "#rrggbb", which colorFromEdit takes in its first step.
    edit->setText(dialog.selectedColor().name());
    updatePixmap();
}

void s3FontImageViewer::setBrandColors(const QString& background)
{
    m_colorEdit->setText(QStringLiteral("white"));
    m_backgroundEdit->setText(background);
    updatePixmap();
}

void s3FontImageViewer::swapColors()
{
    const QString text = m_colorEdit->text();
    m_colorEdit->setText(m_backgroundEdit->text());
    m_backgroundEdit->setText(text);
    // The placeholders change places as well, so two empty fields swap their fallback colours,
    // black on white becoming white on black.
    const QString placeholder = m_colorEdit->placeholderText();
    m_colorEdit->setPlaceholderText(m_backgroundEdit->placeholderText());
    m_backgroundEdit->setPlaceholderText(placeholder);
    updatePixmap();
}

void s3FontImageViewer::savePixmap()
{
    const s3String file = s3FileDialog::getSaveFileName(this, s3Literal("Save Pixmap as PNG"), true, s3String(),
                                                        s3String(), s3Literal("png"),
                                                        {s3FileFilter(s3Literal("PNG Files"), s3Literal("*.png"))});
    // Takes the pixmap itself, at its real size and without the background brush, which belongs to
    // the scene.
    if (!file.isEmpty())
        m_plainScene->pixmap().save(file, "PNG", -1);
}

void s3FontImageViewer::showScaleFactor(int factor)
{
    m_zoomLabel->setText(QStringLiteral("Pixmap (%1%)").arg(factor * 100));
}

// The viewer has no parent and deletes itself on closing, so the caller must not delete it
// afterwards or use the returned pointer once the window is closed.
s3FontImageViewer* s3OpenFontImageViewer()
{
    auto* viewer = new s3FontImageViewer;
    viewer->setWindowTitle(QStringLiteral("Font Image Viewer"));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->resize(800, 600);
    viewer->show();
    // The constructor fills neither the views nor the file fields, so this first call brings up
    // the preset icon.
    viewer->updatePixmap();
    return viewer;
}
