#include "widget/s3fieldtextwatch.h"

#include "widget/s3widget.h"
#include "zapp/s3zapp.h"
#include "zapp/zcontrol.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Follows a native entry field's changes while its owner lives. The notice
// lives in the field's parent and goes when the field's window goes; the watch
// keeps the field's handle, never issued twice, so it takes the notice back
// only from a field that still exists.
class NativeChangeWatch : public QObject
{
public:
    NativeChangeWatch(zEditBase* edit, std::function<void()> changed, QObject* owner)
        : QObject(owner), m_field(edit->winHWnd()), m_changed(std::move(changed))
    {
        edit->addChangeNotify(this, &NativeChangeWatch::onChange);
    }
    ~NativeChangeWatch() override
    {
        if (auto* edit = dynamic_cast<zEditBase*>(zWindowMapGet(m_field)))
            edit->removeChangeNotify(this, &NativeChangeWatch::onChange);
    }
    LRESULT onChange(const s3NativeMessage&)
    {
        m_changed();
        return 0;
    }

private:
    HWND m_field;
    std::function<void()> m_changed;
};

} // namespace

bool s3WatchFieldText(s3IWidget* field, QObject* owner, std::function<void()> changed)
{
    if (field == nullptr)
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(field->qWidget()))
        QObject::connect(line, &QLineEdit::textChanged, owner, changed);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field->qWidget()))
        QObject::connect(text, &QPlainTextEdit::textChanged, owner, changed);
    else if (auto* edit = dynamic_cast<zEditBase*>(field))
        new NativeChangeWatch(edit, std::move(changed), owner);
    else
        return false;
    return true;
}
