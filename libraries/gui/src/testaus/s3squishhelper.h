#pragma once

// The query object "squishHelper" for outside GUI test tools: they find it
// under the login window and call its invokable methods, which answer what
// Qt's own properties do not show (read-only, mandatory, server field types,
// window kinds, marked rows). It has no state and changes nothing; every
// method takes any widget, or null.

#include <QObject>
#include <QString>

class QWidget;

class s3SquishHelper : public QObject
{
    Q_OBJECT
public:
    explicit s3SquishHelper(QObject* parent);

    Q_INVOKABLE QString serverVersion();
    Q_INVOKABLE bool isReadOnly(QWidget* widget);
    Q_INVOKABLE bool isMandatory(QWidget* widget);
    Q_INVOKABLE bool isTableCellMandatory(QWidget* widget, int rowIndex, int visualColumnIndex);
    Q_INVOKABLE QString itemType(QWidget* widget);
    Q_INVOKABLE QString columnType(QWidget* widget, int visualColumnIndex);
    Q_INVOKABLE bool eventsOn(QWidget* widget);
    Q_INVOKABLE bool isMainScreen(QWidget* widget);
    Q_INVOKABLE bool isSubScreen(QWidget* widget);
    Q_INVOKABLE bool isTableRowSubScreen(QWidget* widget);
    Q_INVOKABLE bool isTableRowMarked(QWidget* widget, int rowIndex);
};

// The one query object, made on the first call and moved under each new login window.
s3SquishHelper* s3AttachSquishHelper(QWidget* loginWindow);
