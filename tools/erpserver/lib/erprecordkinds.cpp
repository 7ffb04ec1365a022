/*
 * Builds the constant tables that describe customers, articles and orders, and answers lookups in
 * them. A caller first gets a kind's definition, by enum value or by command word, and then
 * searches its header, row or list columns by id. The tables are built once and never changed, so
 * the references and pointers handed out stay valid while the program runs. The searches are
 * linear, over a handful of entries.
 */
#include "erprecordkinds.h"

const char* const erpSelectionLayout = "objektwahl.lay";
const int erpSelectionScreenNumber = 900;

namespace {

using namespace erpIds;

// The brace lists follow the member order of their structs, so a new member belongs at a struct's
// end or every entry shifts. {CustName, "NAME", "T", false, true, 60} reads: not derived,
// mandatory, maxChar 60.
QVector<erpKindDef> buildKinds()
{
    erpKindDef customer;
    customer.kind = erpKind::Customer;
    customer.command = "KUNDE";
    customer.screenNumber = 100;
    customer.layoutFile = "kunde.lay";
    customer.titleDe = "Kunde";
    customer.titleEn = "Customer";
    customer.searchTitleDe = "Kunden suchen";
    customer.searchTitleEn = "Find customers";
    customer.header = {
        {CustNumber, "KDNR", "I", true, false, 8},
        {CustName, "NAME", "T", false, true, 60},
        {CustStreet, "STRASSE", "T", false, false, 60},
        {CustZip, "PLZ", "T", false, false, 10},
        {CustCity, "ORT", "T", false, false, 40},
        {CustPhone, "TELEFON", "T", false, false, 30},
        {CustEmail, "EMAIL", "T", false, false, 60},
        {CustCredit, "KREDIT", "R", false, false, 14},
    };
    customer.list = {
        {CustNumber, "KDNR", "I", "Nummer", "Number", 8},
        {CustName, "NAME", "T", "Name", "Name", 34},
        {CustZip, "PLZ", "T", "PLZ", "Postcode", 8},
        {CustCity, "ORT", "T", "Ort", "City", 12},
        {CustPhone, "TELEFON", "T", "Telefon", "Phone", 14},
    };

    erpKindDef article;
    article.kind = erpKind::Article;
    article.command = "ARTIKEL";
    article.screenNumber = 300;
    article.layoutFile = "artikel.lay";
    article.titleDe = "Artikel";
    article.titleEn = "Article";
    article.searchTitleDe = "Artikel suchen";
    article.searchTitleEn = "Find articles";
    article.header = {
        {ArtNumber, "ARTNR", "T", true, false, 12},
        {ArtName, "BEZ", "T", false, true, 60},
        {ArtUnit, "EINHEIT", "T", false, false, 10},
        {ArtPrice, "PREIS", "R", false, false, 14},
    };
    // List columns reuse the header's ids, names and types; only the titles and widths are their
    // own.
    article.list = {
        {ArtNumber, "ARTNR", "T", "Nummer", "Number", 10},
        {ArtName, "BEZ", "T", "Bezeichnung", "Description", 30},
        {ArtUnit, "EINHEIT", "T", "Einheit", "Unit", 8},
        {ArtPrice, "PREIS", "R", "Preis", "Price", 10},
    };

    erpKindDef order;
    order.kind = erpKind::Order;
    order.command = "AUFTRAG";
    order.screenNumber = 200;
    order.layoutFile = "auftrag.lay";
    order.titleDe = "Auftrag";
    order.titleEn = "Order";
    order.searchTitleDe = "Aufträge suchen";
    order.searchTitleEn = "Find orders";
    order.header = {
        {OrdNumber, "AUFNR", "I", true, false, 8},
        {OrdCustomer, "KUNDE", "I", false, true, 8},
        {OrdCustomerName, "KDNAME", "T", true, false, 60},
        {OrdDate, "DATUM", "T", false, false, 10},
        {OrdNote, "NOTIZ", "T", false, false, 80},
        {OrdTotal, "SUMME", "R", true, false, 14},
    };
    // Row ids run from 11 to 16 and the order's header ids from 1 to 6, so within an order an id
    // alone tells a header field from a row column.
    order.rows = {
        {RowPos, "POS", "I", true, false, 4},
        {RowArticle, "ARTNR", "T", false, true, 12},
        {RowText, "BEZ", "T", true, false, 60},
        {RowQuantity, "MENGE", "I", false, true, 8},
        {RowPrice, "PREIS", "R", false, false, 14},
        {RowAmount, "BETRAG", "R", true, false, 14},
    };
    order.list = {
        {OrdNumber, "AUFNR", "I", "Auftrag", "Order", 8},
        {OrdCustomer, "KUNDE", "I", "Kunde", "Customer", 8},
        {OrdCustomerName, "KDNAME", "T", "Kundenname", "Customer name", 28},
        {OrdDate, "DATUM", "T", "Datum", "Date", 10},
        {OrdTotal, "SUMME", "R", "Summe", "Total", 12},
    };
    return {customer, article, order};
}

const QVector<erpKindDef>& kinds()
{
    // Initialised on the first call; the language guarantees that this happens once even when
    // several threads arrive together.
    static const QVector<erpKindDef> all = buildKinds();
    return all;
}

} // namespace

const erpKindDef& erpKindOf(erpKind kind)
{
    for (const erpKindDef& def : kinds())
        if (def.kind == kind)
            return def;
    // A value without a table entry falls back to the first one, the customer, because a reference
    // cannot be null.
    return kinds().first();
}

const erpKindDef* erpKindByCommand(const QString& word)
{
    // The whole word must match: "kunde" finds the customer, "KUND" finds nothing.
    for (const erpKindDef& def : kinds())
        if (word.compare(QLatin1String(def.command), Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

const QVector<erpKind>& erpAllKinds()
{
    // Kept by hand in the order of buildKinds; a new kind has to be added in both places.
    static const QVector<erpKind> all{erpKind::Customer, erpKind::Article, erpKind::Order};
    return all;
}

// Ids are unique only within a kind: 1 is the customer, article and order number alike, so the
// right definition must be passed in.
const erpFieldDef* erpHeaderField(const erpKindDef& kind, int s3ID)
{
    for (const erpFieldDef& f : kind.header)
        if (f.s3ID == s3ID)
            return &f;
    return nullptr;
}

// Customers and articles define no rows, so for them the result is null whatever the id.
const erpFieldDef* erpRowField(const erpKindDef& kind, int s3ID)
{
    for (const erpFieldDef& f : kind.rows)
        if (f.s3ID == s3ID)
            return &f;
    return nullptr;
}

const erpListColumnDef* erpListColumn(const erpKindDef& kind, int s3ID)
{
    for (const erpListColumnDef& c : kind.list)
        if (c.s3ID == s3ID)
            return &c;
    return nullptr;
}
