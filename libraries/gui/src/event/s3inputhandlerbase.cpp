#include "event/s3inputhandlerbase.h"

#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "model/s3eventmodel.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/dragdrop/s3dragsource.h"
#include "widget/dragdrop/s3droptarget.h"
#include "widget/dragdrop/s3droptargetwin.h"
#include "widget/s3iwidget.h"

#include <QDragEnterEvent>
#include <QUuid>
#include <QWidget>

s3InputHandlerBase::s3InputHandlerBase(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                                       int kind)
    : m_widget(widget), m_kind(kind), m_layoutReadOnly(readOnly), m_readOnlyAendern(readOnlyAendern)
{
    if (!widget)
        return;
    widget->setInputHandler(this);
    widget->setFontDescriptor(font);
    if (const s3RefFont* ref = widget->refFont(true); s3IsValidRefFont(ref))
        widget->setFont(*ref->font());
    if (widget->isNativeWindows()) {
        m_nativeHook = true;
        widget->addMessageHandler(this, &s3InputHandlerBase::doHandler, 0);
    } else if (QWidget* q = widget->qWidget()) {
        q->installEventFilter(this);
        q->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(q, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { contextMenu(pos); });
        q->setAcceptDrops(false);
    }
}

s3InputHandlerBase::~s3InputHandlerBase()
{
    m_dropTarget.reset();
    if (!m_widget)
        return;
    if (m_nativeHook)
        m_widget->removeMessageHandler(this, &s3InputHandlerBase::doHandler, 0);
    else if (QWidget* q = m_widget->qWidget())
        q->removeEventFilter(this);
}

s3MessageResult s3InputHandlerBase::doHandler(const s3NativeMessage&)
{
    return 0;
}

void s3InputHandlerBase::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_widget)
        m_widget->readOnlyChanged();
}

bool s3InputHandlerBase::isReadOnly() const
{
    if (m_readOnly || m_layoutReadOnly)
        return true;
    if (!m_readOnlyAendern)
        return false;
    const s3DocWindow* frame = s3DocWindowOfWidget(m_widget);
    const s3EventModel* model = frame ? frame->eventModel() : nullptr;
    const int mode = model ? model->screenMode() : 0;
    return mode != 1 && mode != 2;
}

const s3String& s3InputHandlerBase::uniqueId() const
{
    if (m_uniqueId.isEmpty())
        m_uniqueId = QUuid::createUuid().toString();
    return m_uniqueId;
}

void s3InputHandlerBase::enableDrops()
{
    if (!m_widget)
        return;
    if (!m_dropTarget)
        renewDropTarget();
    if (s3DocWindow* frame = s3DocWindowOfWidget(m_widget))
        if (s3InputHandlerBase* frameHandler = frame->inputHandler(); frameHandler && frameHandler != this && !frameHandler->dropTarget())
            frameHandler->enableDrops();
}

void s3InputHandlerBase::renewDropTarget()
{
    if (!m_widget)
        return;
    m_dropTarget.reset();
    if (m_widget->isNativeWindows())
        m_dropTarget = std::make_unique<s3DropTargetWin>(m_widget);
    else
        m_dropTarget = std::make_unique<s3DropTarget>(m_widget);
}

bool s3InputHandlerBase::checkDrop(s3DragContent&)
{
    return false;
}

void s3InputHandlerBase::doDrop(const s3DragContent&) {}

void s3InputHandlerBase::dragLeft() {}

int s3InputHandlerBase::startDrag(s3DragContent* content)
{
    if (!content || content->isEmpty())
        return 0;
    return s3DragSource(m_widget).doDragDrop(content);
}

void s3InputHandlerBase::contextMenu(const QPoint&) {}

bool s3InputHandlerBase::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_dropTarget || m_nativeHook || !m_widget || watched != m_widget->qWidget())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        const s3DragContent content(e->mimeData());
        if (m_dropTarget->onDragEnter(e->pos(), content))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (m_dropTarget->onDragOver(e->pos()))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (m_dropTarget->onDrop(e->pos()))
            e->acceptProposedAction();
        else
            e->ignore();
        m_dropTarget->onDragLeave();
        return true;
    }
    case QEvent::DragLeave:
        m_dropTarget->onDragLeave();
        return true;
    default:
        return false;
    }
}

s3InputHandlerBase* s3GetInputHandler(const s3IWidget* widget)
{
    return widget ? widget->inputHandler() : nullptr;
}

bool s3PerformEditAction(s3IWidget* widget, const s3String& actionName)
{
    static const char* const names[] = {"EditCut", "EditCopy", "EditPaste", "EditDelete", "EditSelectAll", "EditUndo", "EditRedo"};
    if (!widget)
        return false;
    int op = 0;
    for (int i = 0; i < 7 && op == 0; ++i)
        if (actionName == QLatin1String(names[i]))
            op = i + 1;
    if (op == 0)
        return false;
    s3IWidget* target = widget->editTarget();
    if (!target || !target->isEditOperationEnabled(op))
        return false;
    target->performEditOperation(op);
    return true;
}
