#pragma once

// The kinds of records the demo server keeps (customers, articles, orders with
// their rows) as its screens show them: the fields of each record screen with
// their server items, the columns of the object selection, the screen numbers
// and layout files, and the commands that open them. The database and the
// screens both read these tables, so a field is named in one place.

#include <QString>
#include <QVector>

enum class erpKind { Customer,
                     Article,
                     Order };

// One field of a record screen, or one column of its row table.
struct erpFieldDef
{
    int s3ID = 0;
    // The layout's NAME of the field.
    const char* name = "";
    // The server's field type ("T" text, "I" whole number, "R" amount).
    const char* type = "T";
    // Never editable (keys and values the server derives).
    bool derived = false;
    bool mandatory = false;
    int maxChar = 40;
};

// One column of the object selection's tables.
struct erpListColumnDef
{
    int s3ID = 0;
    const char* name = "";
    const char* type = "T";
    // The column's title in German and English.
    const char* titleDe = "";
    const char* titleEn = "";
    // Width in characters.
    int width = 10;
};

struct erpKindDef
{
    erpKind kind = erpKind::Customer;
    // The command word that opens the kind ("KUNDE 10001 AENDERN").
    const char* command = "";
    int screenNumber = 0;
    // The record screen's layout below "masken/" of the client directory.
    const char* layoutFile = "";
    const char* titleDe = "";
    const char* titleEn = "";
    // The selection's title.
    const char* searchTitleDe = "";
    const char* searchTitleEn = "";
    QVector<erpFieldDef> header;
    // The order's rows; empty for kinds without rows.
    QVector<erpFieldDef> rows;
    QVector<erpListColumnDef> list;
};

const erpKindDef& erpKindOf(erpKind kind);
// The kind a command word names (letter case ignored); null for none.
const erpKindDef* erpKindByCommand(const QString& word);
const QVector<erpKind>& erpAllKinds();

// The field of a record screen's header or rows by its server id; null for none.
const erpFieldDef* erpHeaderField(const erpKindDef& kind, int s3ID);
const erpFieldDef* erpRowField(const erpKindDef& kind, int s3ID);
const erpListColumnDef* erpListColumn(const erpKindDef& kind, int s3ID);

// Field ids of the kinds, as the layouts carry them.
namespace erpIds {
enum Customer { CustNumber = 1,
                CustName,
                CustStreet,
                CustZip,
                CustCity,
                CustPhone,
                CustEmail,
                CustCredit };
enum Article { ArtNumber = 1,
               ArtName,
               ArtUnit,
               ArtPrice };
enum Order { OrdNumber = 1,
             OrdCustomer,
             OrdCustomerName,
             OrdDate,
             OrdNote,
             OrdTotal };
enum OrderRow { RowPos = 11,
                RowArticle,
                RowText,
                RowQuantity,
                RowPrice,
                RowAmount };
// The quick search field of the object selection.
enum Selection { SelPattern = 90 };
} // namespace erpIds

// The object selection's layout below "w32lay/" of the client directory.
extern const char* const erpSelectionLayout;
extern const int erpSelectionScreenNumber;
