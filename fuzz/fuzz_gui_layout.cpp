// Layout scanner and parser over arbitrary bytes. The first byte picks what is
// read: a whole layout, a pane, tree items, or a value that must come back
// unchanged through addQuoted and the scanner without adding a statement.
// Whatever parses is also built into windows, offscreen, in the look the
// first byte picks: a build either completes or leaves nothing behind.
#include "frame/s3docwindow.h"
#include "layout/maskparser.h"
#include "layout/s3layoutgenerator.h"
#include "layout/s3layouttext.h"
#include "widget/s3pane.h"

#include <QApplication>

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

bool allowedEverywhere(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 32 && u != 0 && u != 9 && u != 10 && u != 11 && u != 13 && u != 16 && u != 19 && u != 24 &&
            u != 31)
            return false;
    }
    return true;
}

void checkRoundTrip(const QString& value)
{
    s3LayoutText text;
    text.add(QStringLiteral("DIALOG;\nSTATIC")).addQuoted(QStringLiteral("TEXT"), value).endStatement();
    text.add(QStringLiteral("STATIC TEXT \"${1}\";\n${2}END\n"));
    s3LayoutText spliced;
    spliced.add(QStringLiteral("STATIC")).addQuoted(QStringLiteral("TEXT"), value).endStatement();

    maskParser parser(text, false);
    parser.setVariables({value, spliced});
    s3LayoutElement document;
    const bool ok = parser.readLayout(document);
    if (!allowedEverywhere(value))
        return; // the scanner refuses such values; it must only not crash
    if (!ok || document.children.size() != 1 || document.children[0].children.size() != 3)
        std::abort();
    for (const s3LayoutElement& e : document.children[0].children) {
        if (e.text(s3LayoutAttr::TEXT) != value)
            std::abort();
    }
}

// One application for all inputs, on the offscreen platform.
void ensureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_gui_layout";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    Q_UNUSED(app);
}

int topLevelCount()
{
    return QApplication::topLevelWidgets().size();
}

// Builds a parsed layout (or a pane read into a container) and checks that a
// failure leaves no window behind.
void build(const s3LayoutElement& target, int mode, bool native)
{
    // Large trees are the parser's business; the build stays quick.
    if (target.countElements() > 400)
        return;
    ensureApplication();
    const int before = topLevelCount();
    if (mode == 0) {
        s3LayoutGenerator generator(nullptr, native);
        const bool ok = generator.buildFrames(target);
        if (!ok && !generator.frames().isEmpty())
            std::abort(); // a failed build keeps no window
    } else {
        s3DocWindow frame(nullptr, s3DocWindow::NormalWindow, 0, native);
        auto* container = new s3Pane(&frame);
        if (native)
            container->create();
        container->resize(300, 200);
        s3LayoutGenerator generator(nullptr, native);
        const int children = container->children().size();
        if (!generator.buildInto(target, container) && container->children().size() != children)
            std::abort(); // nor half a pane
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (topLevelCount() > before + 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] & 3;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const QString text = s3LayoutSource::decode(bytes, s3LayoutSource::Latin1);
    if (mode == 3) {
        checkRoundTrip(text);
        return 0;
    }
    maskParser parser(text, false);
    parser.setVariables({QStringLiteral("x\"y"), QStringLiteral(" COLOR 1 2 3"),
                         QStringLiteral("ITEM TEXT \"a\";ITEM TEXT \"b\";"), QStringLiteral("${1}")});
    s3LayoutElement target(mode == 1 ? s3LayoutKind::Pane : mode == 2 ? s3LayoutKind::Tree
                                                                      : s3LayoutKind::Document);
    const bool ok = mode == 0 ? parser.readLayout(target) : mode == 1 ? parser.readPane(target)
                                                                      : parser.readTreeItems(target);
    if (ok == parser.hasError())
        std::abort();
    if (!ok && !target.children.empty())
        std::abort(); // a failed read never leaves a half-built tree
    if (ok) {
        (void)target.dump(true);
        if (mode != 2)
            build(target, mode, (data[0] & 4) != 0);
    }
    return 0;
}
