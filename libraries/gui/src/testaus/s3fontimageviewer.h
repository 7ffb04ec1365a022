#pragma once

// The font and icon image viewer: draws one icon of the client's icon web
// font (by name, or by glyph code) in a chosen size and colours, enlarged
// over a pixel grid (Ctrl + wheel zooms) and at 100 %. Loading another font
// or description here changes the one reader of the process, so every icon
// the client paints afterwards follows it.

#include <core/s3pixmap.h>

#include <QDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>

class QLabel;
class QLineEdit;

// The pixmap item: it outlines what it paints once enlarged, and keeps the
// scene's rectangle on its scaled size so the view scrolls over all of it.
class s3SceneAutoScalePixmapItem : public QGraphicsPixmapItem
{
public:
    s3SceneAutoScalePixmapItem();
    ~s3SceneAutoScalePixmapItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};

// One pixmap, scaled by a whole factor, over a grid on the source pixels.
class s3ImageGridScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit s3ImageGridScene(QObject* parent);
    ~s3ImageGridScene() override;

    void setPixmap(const QPixmap& pixmap);
    s3Pixmap pixmap() const;
    void setScaleFactor(int factor);
    // The item's scale truncated; 1 without item.
    int scaleFactor() const;

signals:
    void scaleFactorChanged(int factor);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    s3SceneAutoScalePixmapItem* m_item;
};

// The enlarged view: Ctrl + wheel changes the scene's factor, one notch by one.
class s3ResizeableGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    s3ResizeableGraphicsView(s3ImageGridScene* scene, QWidget* parent);
    ~s3ResizeableGraphicsView() override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    s3ImageGridScene* m_scene;
};

class s3FontImageViewer : public QDialog
{
    Q_OBJECT
public:
    s3FontImageViewer();
    ~s3FontImageViewer() override;

    // Draws the icon of the fields into both views (the one place that draws).
    void updatePixmap();
    // The first valid colour of: the text in Qt's syntax, the colour-name
    // table, its brand colours ("vozuERP2015_<text>"), the placeholder.
    QColor colorFromEdit(const QLineEdit* edit) const;
    void openWebFont();
    void openDescriptionFile();
    void reloadDescription();
    void pickColor(QLineEdit* edit);
    void setBrandColors(const QString& background);
    void swapColors();
    void savePixmap();
    void showScaleFactor(int factor);

    s3ImageGridScene* zoomScene() const { return m_zoomScene; }
    s3ImageGridScene* plainScene() const { return m_plainScene; }

private:
    QLabel* m_zoomLabel;
    s3ImageGridScene* m_zoomScene;
    s3ImageGridScene* m_plainScene;
    QLineEdit* m_nameEdit;
    QLineEdit* m_widthEdit;
    QLineEdit* m_heightEdit;
    QLineEdit* m_colorEdit;
    QLineEdit* m_backgroundEdit;
    QLineEdit* m_fontFileEdit;
    QLineEdit* m_descriptionFileEdit;
};

// Opens a viewer (800 x 600, freed when closed) with the first icon drawn.
s3FontImageViewer* s3OpenFontImageViewer();
