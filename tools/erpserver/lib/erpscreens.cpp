/*
 * Runs the screens of a client session: a command opens a record screen, a selection, the sales
 * chart or the news page, and the call that shows it comes back once the client ends the screen.
 * Until then the client's own requests arrive inside that call and are dispatched by service name
 * to handlers, which find their screen by its context text. Record handlers change a working copy
 * that is checked, written and read back on saving, while selections search in portions and read
 * the next one ahead. A screen is a local variable of the function that opens it and is registered
 * just while it is shown. Handlers return false when the exchange with the client broke down;
 * input that breaks a rule is told to the clerk and the exchange goes on.
 */
#include "erpscreens.h"

#include "erphelp.h"
#include "erpserver.h"
#include "erpsession.h"

#include <shared/s3services.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <numeric>

using namespace erpIds;

namespace {

// Rows of an order that one row answer brings at most: the client applies
// them row after row, so a whole order comes in a few round trips.
constexpr int RowsPerAnswer = 40;
// Results the first portion of a search pushes ahead of its answer, so that
// they show at once; the rest of every portion comes in the answer, one round
// trip a portion.
constexpr int PushedBatchRows = 64;
// The most rows one portion request may bring.
constexpr int MaxPortion = 256;
// The criteria table of a selection: one row of lower bounds, one of upper ones.
constexpr int CriteriaRows = 2;
// The screen number of the sales chart.
constexpr int ChartScreenNumber = 900;
// The news screen: the server's news page in its browser pane.
constexpr int PageScreenNumber = 901;
// The item number of the browser pane; valueOf hands out the page's address for this item in row 0
// and empty text for the rest.
constexpr int PageField = 30;

QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

// The screens work out all values as ID_2; the older services carry ID, so their handlers narrow
// the values here. The mandatory mark is not copied.
ID toId(const ID_2& d)
{
    ID id;
    id.setValue(d.value()).setTipText(d.tipText()).setTextColor(d.textColor()).setBkgndColor(d.bkgndColor()).setReadOnly(d.readOnly());
    return id;
}

// Keeps the order of the list. The values name no item of their own, so a value belongs to the
// item asked for at the same position.
QVector<ID> toIds(const QVector<ID_2>& list)
{
    QVector<ID> out;
    out.reserve(list.size());
    for (const ID_2& d : list)
        out.append(toId(d));
    return out;
}

// A cell or field value as the client shows it: the server's colours none.
ID_2 content(const QString& value, bool readOnly, bool mandatory = false)
{
    ID_2 d;
    d.setValue(value).setTextColor(-1).setBkgndColor(-1).setReadOnly(readOnly).setMandatory(mandatory);
    return d;
}

// Row 0 is the header and table rows count from 1, so index i of the rows is row i + 1 here. The
// pair -1, -1 names no position.
CP cursor(int row, int s3ID)
{
    CP cp;
    cp.setRow(row).setS3ID(s3ID);
    return cp;
}

// The answer fields every step answer shares: nothing to fetch.
template <class Answer>
void noUpdates(Answer& a, int rowCount)
{
    // Handlers call this first and then switch on single parts, so that an early return still
    // sends an answer with these fields set. The row count goes along even when nothing is to be
    // fetched.
    a.updateKopfInhalt = false;
    a.updateKopfSchutz = false;
    a.updateTabInhalt = false;
    a.updateTabSchutz = false;
    a.updateZeilen.clear();
    a.updateFelder.clear();
    a.updateAnzZeilen = rowCount;
    a.nextCursorPos = cursor(-1, -1);
}

// The counterpart of noUpdates, for changes that touch the whole screen: contents and protection
// of the header and, when asked, of the table. The single entry -1 in the row list means all rows;
// rowsAnswer then serves them in portions.
template <class Answer>
void fetchAll(Answer& a, int rowCount, bool withRows)
{
    a.updateKopfInhalt = true;
    a.updateKopfSchutz = true;
    a.updateTabInhalt = withRows;
    a.updateTabSchutz = withRows;
    a.updateZeilen = withRows ? QVector<int>{-1} : QVector<int>();
    a.updateFelder.clear();
    a.updateAnzZeilen = rowCount;
    a.nextCursorPos = cursor(-1, -1);
}

} // namespace

// The state of one open screen. The opening function owns it as a local variable and m_screens
// holds a plain pointer to it. Chart and page screens carry a kind too, because shared handlers
// read it without asking for the sort of screen.
struct erpScreens::Screen
{
    QString context;
    const erpKindDef* kind = nullptr;
    // Set for selections; these use the criteria fields below and leave both records empty.
    bool selection = false;
    // Record screens: the record as saved and as the clerk changes it.
    int mode = 5; // 1 new, 3 view, 4 edit, 5 empty
    // The last state read or written. Copying it over `edit` drops the clerk's changes, and
    // changed() compares the two.
    erpRecord saved;
    erpRecord edit;
    // Whether this screen itself holds the record's lock, so that unlock() releases nothing that
    // somebody else took.
    bool locked = false;
    // Selections.
    bool pick = false;
    // What the clerk has typed so far; field edits write here at once, also while a search is
    // running.
    erpCriteria criteria;
    // The criteria as they stood at the first portion. Later portions use this copy, so typing
    // between two portions does not mix the results of two searches.
    erpCriteria searching;
    // The next portion of the running search, read while the client takes the
    // last one: the rows after `aheadKey`, as the records stood at `aheadChanges`.
    QVector<DSR> ahead;
    // Whether the database has more rows after the ones held in `ahead`.
    bool aheadMore = false;
    bool aheadValid = false;
    // The key of the row that the portion follows; a request that names another row cannot use it.
    QByteArray aheadKey;
    quint64 aheadChanges = 0;
    // The object picked by the accept of a selection in pick mode.
    qint64 picked = 0;
    // The sales chart: the orders by month, filled when the screen starts.
    bool chart = false;
    // The news screen: the address its browser pane shows.
    QString page;

    // Modes 3 and 5 take no input; the edit and save handlers ask this before they touch the
    // record.
    bool editable() const { return mode == 1 || mode == 4; }
    // A selection has its two rows of bounds; its results are not counted here, as they travel
    // with the search answers.
    int rowCount() const { return selection ? CriteriaRows : edit.rows.size(); }
    // Compares contents instead of keeping a flag, so a field that is put back to its stored text
    // no longer counts as a change.
    bool changed() const { return editable() && (edit.header != saved.header || edit.rows != saved.rows); }
};

// Holds what outlives a single screen: the database connection, the map of open screens, the
// context counter and the help texts. Most of its bool methods report by their return value
// whether the exchange with the client still works and hand other results out through pointers.
class erpScreens::Impl
{
public:
    // The wire and its endpoint are borrowed. The destructor still asks the wire for the session
    // number, so the wire has to outlive this object.
    explicit Impl(erpWire* wire) : m_wire(wire), m_ep(wire->endpoint()) {}
    // A record screen gives its own lock back when it ends; this releases whatever the session
    // still holds when it goes away, so that no record stays blocked for other clerks.
    ~Impl()
    {
        if (shared() != nullptr)
            shared()->locks.releaseAll(m_wire->sessionNumber());
    }

    // Returns 1 when the command was handled and answered, 0 when it was not taken here and no
    // answer was sent, and -1 when the exchange with the client failed, with the reason in `why`.
    int runCommand(const QString& command, QString* why);
    // Returns the same three values as runCommand; 0 leaves the help request to the caller.
    int showHelp(const QString& context, const QString& type, const QString& object, QString* why);

private:
    erpShared* shared() const { return m_wire->shared(); }
    // An empty language letter counts as German; a letter other than D gives the English texts.
    bool german() const
    {
        const QString l = m_wire->languageLetter();
        return l.isEmpty() || l == QLatin1String("D");
    }
    QString tr(const char* de, const char* en) const { return fromUtf8(german() ? de : en); }
    QString title(const erpKindDef& kind) const { return fromUtf8(german() ? kind.titleDe : kind.titleEn); }
    erpDatabase* db(QString* why);

    // The typed side of the wire.
    template <class Svc>
    bool readRequest(typename Svc::Request* request, QString* why);
    template <class Svc>
    bool answer(const typename Svc::Answer& answer, QString* why);
    template <class Svc>
    bool call(const typename Svc::Request& request, typename Svc::Answer* answer, QString* why);

    // A client request while a screen is open.
    bool serveNested(const QString& service, QString* why);
    // Gives nullptr for a context that is not being shown now. The handlers then still send an
    // answer, because the client waits for one.
    Screen* screenOf(const s3String& context);

    bool openRecord(const erpKindDef& kind, qint64 number, int mode, bool* done, QString* why);
    bool openChart(QString* why);
    bool openPage(QString* why);
    // The chart data file of the orders by month.
    QString chartData();
    // The chart of an order row's zoom window: the row's amount beside the rest of the order.
    QString rowChartData(const Screen* s, int row) const;
    bool openSelection(const erpKindDef& kind, bool pick, qint64* picked, QString* why, bool searchAtOnce = false);
    bool read(Screen* s, const QByteArray& after, int limit, QVector<DSR>* rows, bool* more);
    bool showScreen(Screen* screen, const s3Request_showScreen& request, QString* why);
    // A screen of its own layout (the chart, the news page) shown to look at only.
    bool showFixedScreen(Screen* screen, int number, const QString& file, QString* why);
    // Takes the record's lock for editing; false after telling the clerk who holds it.
    bool lock(Screen* screen, QString* why, bool* ok);
    void unlock(Screen* screen);
    bool tell(const QString& text, const erpKindDef& kind, QString* why);

    // Record screens.
    QVector<ID_2> rowsAnswer(Screen* s, const s3Request_maskeUpdateZeilen& r);
    QVector<ID_2> fieldsAnswer(Screen* s, const QVector<IRIT>& items);
    ID_2 valueOf(Screen* s, int row, int s3ID);
    QString identOf(const Screen* s) const;
    QString referenceOf(const Screen* s) const;
    template <class Svc, class Content>
    bool onUpdateZeilen(QString* why);
    template <class Svc, class Content>
    bool onUpdateFelder(QString* why);
    bool onInit(QString* why);
    bool onSatzbearbeiten(QString* why);
    bool onSatzbeenden(QString* why);
    template <class Svc, class Content>
    bool onFeldedit(QString* why);
    template <class Svc, class Content>
    bool onButton(QString* why);
    // The field edit applied to the screen; false with the clerk's message.
    bool applyEdit(Screen* s, int row, int s3ID, const QString& text, QString* message, bool* rowsChanged,
                   bool* headerChanged, QString* shown);
    void recompute(Screen* s);
    // The first rule the record breaks, with the field it names; empty when none.
    QString check(Screen* s, CP* at);
    bool save(Screen* s, bool* saved, QString* why);

    // Selections.
    bool onFill(QString* why);
    bool onDoTab2(QString* why);
    bool onZeileToKommando(QString* why);
    bool onSortObjektwahl(QString* why);
    QString selectionPane(const erpKindDef& kind, int number) const;

    erpWire* m_wire;
    s3ServiceEndpoint* m_ep;
    std::unique_ptr<erpDatabase> m_db;
    // Open screens by context text. The pointers lead to local variables of the opening functions,
    // so an entry has to go before its function returns.
    QHash<QString, Screen*> m_screens;
    // One counter for all screens of the session, so that two screens of the same kind get
    // different contexts: a chart opened first is UMSATZ:1, the news page after it NEUIGKEITEN:2.
    int m_nextContext = 0;
    // The help texts of the session's language, read at the first help asked for.
    erpHelpTexts m_help;
};

erpScreens::erpScreens(erpWire* wire) : d(new Impl(wire)) {}

erpScreens::~erpScreens() = default;

int erpScreens::runCommand(const QString& command, QString* why) { return d->runCommand(command, why); }

int erpScreens::showHelp(const QString& context, const QString& type, const QString& object, QString* why)
{
    return d->showHelp(context, type, object, why);
}

// Opens the database at the first command that needs it and keeps it for the session. The member
// is set only after a successful open, so a failed attempt is repeated by the next command. The
// object stays owned here.
erpDatabase* erpScreens::Impl::db(QString* why)
{
    if (!m_db) {
        auto opened = std::make_unique<erpDatabase>(shared()->databasePath);
        if (!opened->open(erpDatabase::DemoCustomers, why))
            return nullptr;
        m_db = std::move(opened);
    }
    return m_db.get();
}

// Decodes the body of the message whose service name has just been received. False puts the
// endpoint's error text into `why`, and the handlers pass it straight up, which ends the open
// screen's call as well.
template <class Svc>
bool erpScreens::Impl::readRequest(typename Svc::Request* request, QString* why)
{
    if (s3ServiceCodec<Svc>::recvRequest(m_ep, *request))
        return true;
    *why = m_ep->protocolErrorText();
    return false;
}

// Encodes the answer and sends it. A handler does this once, after all the calls it makes to the
// client itself, such as messages, charts or pushed rows, because those belong inside the request
// being answered.
template <class Svc>
bool erpScreens::Impl::answer(const typename Svc::Answer& answer, QString* why)
{
    s3ServiceCodec<Svc>::sendAnswer(m_ep, answer);
    return m_wire->sendPacked(Svc::serviceName(), why);
}

// Sends a request and waits for its answer, serving the client's own requests meanwhile. A served
// request may call the client in turn, so calls nest like a stack: while showScreen waits,
// maskeSatzbeenden arrives, its handler calls dialogBox, gets that answer, answers
// maskeSatzbeenden, and the loop goes on waiting for showScreen.
template <class Svc>
bool erpScreens::Impl::call(const typename Svc::Request& request, typename Svc::Answer* answer, QString* why)
{
    s3ServiceCodec<Svc>::sendRequest(m_ep, request);
    if (!m_wire->sendPacked(Svc::serviceName(), why))
        return false;
    while (true) {
        QString name;
        const int r = m_wire->receiveMessage(&name);
        // Anything but 1 means that there is no further message. A reason that the wire has
        // already given is kept; otherwise the text names the call that was waiting.
        if (r != 1) {
            if (why->isEmpty())
                *why = QStringLiteral("the client left during %1").arg(QString(Svc::serviceName()));
            return false;
        }
        // The answer is recognised by its service name alone; a message with another name is taken
        // as a request of the client.
        if (name == Svc::serviceName()) {
            if (s3ServiceCodec<Svc>::recvAnswer(m_ep, *answer))
                return true;
            *why = m_ep->protocolErrorText();
            return false;
        }
        // The client's own requests from inside the call (a screen's requests
        // while it is open) are served first.
        if (!serveNested(name, why))
            return false;
    }
}

erpScreens::Screen* erpScreens::Impl::screenOf(const s3String& context) { return m_screens.value(context, nullptr); }

int erpScreens::Impl::runCommand(const QString& command, QString* why)
{
    // A command from outside the screens (the command overview, a selection's
    // row) comes with a leading "*".
    QString text = command.simplified();
    if (text.startsWith(QLatin1Char('*')))
        text.remove(0, 1);
    // Skipping empty parts also copes with a blank after the star: "* news" loses the star and
    // still gives the single word "news".
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = words.value(0).toUpper();
    if ((first == QLatin1String("UMSATZ") || first == QLatin1String("SALES")) && !shared()->databasePath.isEmpty()) {
        if (db(why) == nullptr) {
            // A database that does not open is logged and the command is left unanswered, so that
            // the caller can still deal with it.
            shared()->log(m_wire->sessionNumber(), *why);
            return 0;
        }
        if (!openChart(why))
            return -1;
        // The answer goes out only now that the screen has ended: the command's request stays open
        // as long as the screen it opened.
        s3Answer_komInterpret done;
        done.ok = true;
        return answer<s3Service_komInterpret>(done, why) ? 1 : -1;
    }
    // The page needs just the web address, not the database, so this comes before the database is
    // opened.
    if ((first == QLatin1String("NEUIGKEITEN") || first == QLatin1String("NEWS")) && !shared()->webBase().isEmpty()) {
        if (!openPage(why))
            return -1;
        s3Answer_komInterpret done;
        done.ok = true;
        return answer<s3Service_komInterpret>(done, why) ? 1 : -1;
    }
    const erpKindDef* kind = words.isEmpty() ? nullptr : erpKindByCommand(words.first());
    if (kind == nullptr || shared()->databasePath.isEmpty())
        return 0;
    if (db(why) == nullptr) {
        shared()->log(m_wire->sessionNumber(), *why);
        return 0;
    }
    s3Answer_komInterpret done;
    done.ok = true;
    const QString second = words.value(1).toUpper();
    bool opened = true;
    bool isNumber = false;
    const qint64 number = words.value(1).toLongLong(&isNumber);
    // With X as a kind's command: "X" opens the selection, "X ALLE" the selection with a search at
    // once, "X NEU" a new record, "X 12" shows record 12 and "X 12 AENDERN" opens it for changing.
    // A second word that is neither a number nor NEU or NEW leads to the selection as well.
    if (words.size() == 1 || (!isNumber && second != QLatin1String("NEU") && second != QLatin1String("NEW"))) {
        // The kind alone, or with words the demo does not know ("?offen"): its selection;
        // "ALLE" (or "ALL") has the client search for every record as the screen opens.
        qint64 picked = 0;
        const bool searchAtOnce = second == QLatin1String("ALLE") || second == QLatin1String("ALL");
        if (!openSelection(*kind, false, &picked, why, searchAtOnce))
            return -1;
    } else if (second == QLatin1String("NEU") || second == QLatin1String("NEW")) {
        // Number 0 makes openRecord skip the database and start from an empty record.
        if (!openRecord(*kind, 0, 1, &opened, why))
            return -1;
    } else {
        const QString verb = words.value(2).toUpper();
        // A missing or other third word means showing. The commands built by onZeileToKommando end
        // in AENDERN or ZEIGEN and come out here as modes 4 and 3.
        const int mode = verb == QLatin1String("AENDERN") || verb == QLatin1String("EDIT") ? 4 : 3;
        // Numbers below 1 are refused before the database is asked; openRecord would take 0 for a
        // new record. The command was understood, so the client gets an answer with an error text
        // and not a return of 0.
        if (!isNumber || number <= 0 || !m_db->exists(kind->kind, number)) {
            done.ok = false;
            done.errStr = tr("Den Datensatz %1 gibt es nicht.", "There is no record %1.").arg(words.value(1));
        } else if (!openRecord(*kind, number, mode, &opened, why)) {
            return -1;
        }
    }
    return answer<s3Service_komInterpret>(done, why) ? 1 : -1;
}

int erpScreens::Impl::showHelp(const QString& context, const QString& type, const QString& object, QString* why)
{
    // A field's or a screen's help; the help contents stay with the help pages.
    const bool field = type == QLatin1String("HELP_CONTEXT_FIELD");
    const Screen* s = screenOf(context);
    if (s == nullptr || (!field && type != QLatin1String("HELP_CONTEXT_MASK")))
        return 0;
    // The texts are read on first use and kept. When they cannot be read, this is logged and the
    // help request is left to the caller.
    if (m_help.isEmpty()) {
        QString error;
        if (!m_help.read(erpHelpFile(shared()->config.folder, languageDirOf(m_wire->languageLetter())), &error)) {
            shared()->log(m_wire->sessionNumber(), QStringLiteral("no field help: %1").arg(error));
            return 0;
        }
    }
    // The order of the tests matters: selections, the chart and the news page also have a kind, so
    // the kind's command may name the help section only when none of the others applies.
    const QString screen = s->selection         ? QStringLiteral("SUCHE")
                           : s->chart           ? QStringLiteral("UMSATZ")
                           : !s->page.isEmpty() ? QStringLiteral("NEUIGKEITEN")
                                                : QString::fromLatin1(s->kind->command);
    // An empty object name asks for the help of the screen as a whole.
    const erpHelpEntry* entry = m_help.find(screen, field ? object : QString());
    if (entry == nullptr)
        return 0;
    s3Request_dialogBox box;
    box.titel = tr("Hilfe: %1", "Help: %1").arg(entry->title);
    box.inhalt = entry->text;
    box.buttons = QStringLiteral("BU_OK");
    s3Answer_dialogBox closed;
    return call<s3Service_dialogBox>(box, &closed, why) ? 1 : -1;
}

// Shows a message under the kind's title and waits until the client has answered it. The return
// value says whether the exchange still works and nothing about the message; other requests of the
// client may be served during the wait.
bool erpScreens::Impl::tell(const QString& text, const erpKindDef& kind, QString* why)
{
    s3Request_errorMessage request;
    request.titel = title(kind);
    request.inhalt = text;
    s3Answer_errorMessage ignored;
    return call<s3Service_errorMessage>(request, &ignored, why);
}

// Reports twice: the return value is false when the exchange with the client broke down, `ok` says
// whether the lock was obtained. The lock belongs to the kind and to edit.number, so the record
// has to be in `edit` before this is called.
bool erpScreens::Impl::lock(Screen* screen, QString* why, bool* ok)
{
    QString holder;
    *ok = shared()->locks.take(screen->kind->kind, screen->edit.number, m_wire->sessionNumber(),
                               m_wire->userName(), &holder);
    screen->locked = *ok;
    if (*ok)
        return true;
    const QString text = tr("%1 %2 wird gerade von %3 bearbeitet und kann jetzt nur angezeigt werden.",
                            "%1 %2 is being changed by %3 and can only be shown now.")
                             .arg(title(*screen->kind))
                             .arg(screen->edit.number)
                             .arg(holder);
    return tell(text, *screen->kind, why);
}

// Finds the lock by edit.number, so it has to run before another record replaces `edit`;
// afterwards the old lock would stay. A second call does nothing, because the mark is cleared.
void erpScreens::Impl::unlock(Screen* screen)
{
    if (screen->locked)
        shared()->locks.release(screen->kind->kind, screen->edit.number, m_wire->sessionNumber());
    screen->locked = false;
}

// Shows one record and returns when its screen has ended. False means a broken exchange; a record
// that cannot be read gives true with `done` set to false, and no screen is shown.
bool erpScreens::Impl::openRecord(const erpKindDef& kind, qint64 number, int mode, bool* done, QString* why)
{
    Screen screen;
    screen.context = QStringLiteral("%1:%2").arg(QLatin1String(kind.command)).arg(++m_nextContext);
    screen.kind = &kind;
    screen.mode = mode;
    if (number > 0 && !m_db->read(kind.kind, number, &screen.saved)) {
        *done = false;
        return true;
    }
    // Both copies start equal, so the record counts as unchanged until the clerk types something.
    screen.edit = screen.saved;
    // Changing needs the lock first. When another session holds it, the clerk has been told by
    // lock() and the screen opens in mode 3 instead.
    if (mode == 4) {
        bool ok = false;
        if (!lock(&screen, why, &ok))
            return false;
        if (!ok)
            screen.mode = 3;
    }
    // Built after the lock has been tried, because the mode flags must say what the clerk may
    // really do.
    s3Request_showScreen request;
    request.id.setNumber(kind.screenNumber).setScreenFileName(QString::fromLatin1(kind.layoutFile));
    request.context.setAnwContext(screen.context);
    request.permissions.setNewAllowed(true).setShowAllowed(true).setEditAllowed(true).setSwitchCommandAllowed(true);
    request.mode.setIsNew(screen.mode == 1).setIsShow(screen.mode == 3).setIsEdit(screen.mode == 4);
    request.flags.setEmptyState(true);
    request.properties.setNumberOfLines(screen.rowCount());
    const bool ok = showScreen(&screen, request, why);
    // Runs whether or not the call succeeded, and also covers a lock that was taken later, when
    // the clerk switched to changing inside the screen.
    unlock(&screen);
    return ok;
}

// Just opens the screen; the data is sent from onInit, when the client reports that the screen
// starts. Mode 3 keeps the record handlers from accepting changes.
bool erpScreens::Impl::openChart(QString* why)
{
    Screen screen;
    screen.context = QStringLiteral("UMSATZ:%1").arg(++m_nextContext);
    screen.kind = &erpKindOf(erpKind::Order);
    screen.mode = 3;
    screen.chart = true;
    return showFixedScreen(&screen, ChartScreenNumber, QStringLiteral("umsatz.lay"), why);
}

// The browser pane's address is made here and handed to the client when it asks for the value of
// the pane's item. Mode 3 keeps the record handlers from changing anything.
bool erpScreens::Impl::openPage(QString* why)
{
    Screen screen;
    screen.context = QStringLiteral("NEUIGKEITEN:%1").arg(++m_nextContext);
    screen.kind = &erpKindOf(erpKind::Order);
    screen.mode = 3;
    // The language part is joined to the file name without a separator, so a slash between the two
    // has to come from languageDirOf.
    screen.page = shared()->webBase() + QLatin1Char('/') + languageDirOf(m_wire->languageLetter()) + QStringLiteral("news.html");
    return showFixedScreen(&screen, PageScreenNumber, QStringLiteral("seiten.lay"), why);
}

// Allows showing and switching by command, not new or edit, since these screens have no record
// behind them.
bool erpScreens::Impl::showFixedScreen(Screen* screen, int number, const QString& file, QString* why)
{
    s3Request_showScreen request;
    request.id.setNumber(number).setScreenFileName(file);
    request.context.setAnwContext(screen->context);
    request.permissions.setShowAllowed(true).setSwitchCommandAllowed(true);
    request.mode.setIsShow(true);
    request.flags.setEmptyState(true);
    return showScreen(screen, request, why);
}

// Builds the text that the client's chart reads, one instruction a line. When the months cannot be
// read the text is empty, and onInit sends it all the same.
QString erpScreens::Impl::chartData()
{
    // The cut below keeps the end of the list and so relies on the months coming oldest first: of
    // 15 months it drops the first 3, of 5 it drops none.
    QVector<erpDatabase::Month> months;
    if (!m_db->ordersByMonth(&months))
        return QString();
    // The last twelve months, as a sales overview shows them.
    months = months.mid(std::max(0, int(months.size()) - 12));
    QStringList lines;
    lines << QStringLiteral("CHARTTYPE;BAR") << QStringLiteral("TITLECHART;") + tr("Aufträge nach Monat", "Orders by month")
          << QStringLiteral("TITLEY;") + tr("Umsatz in Tsd. EUR", "Sales in thousand EUR")
          << QStringLiteral("DECIMALSY;0") << QStringLiteral("3D;NO")
          << QStringLiteral("CHANGEVALUES;ONEDIMENSION");
    // The month is taken apart by position, so it has to look like 2024-03, which gives the label
    // 03/24.
    QString labels = QStringLiteral("MARKERX");
    for (const erpDatabase::Month& m : months)
        labels += QLatin1Char(';') + m.month.mid(5, 2) + QLatin1Char('/') + m.month.mid(2, 2);
    lines << labels << QStringLiteral("STARTVALUES;") + tr("Umsatz", "Sales") + QStringLiteral(";ID;umsatz;RGBCOLOR;47;95;159");
    // Cents become thousands of EUR with one decimal: 1234567 cents are 12345.67 EUR and give
    // 12.3. The month is the bar's ID, and the tip shows the number of orders and the exact
    // amount, parted by a backslash and an n instead of a real line break, which would end the
    // line.
    for (const erpDatabase::Month& m : months)
        lines << QStringLiteral("VALUE;%1;ID;%2;TIP;%3\\n%4")
                     .arg(QString::number(double(m.cents) / 100000.0, 'f', 1), m.month,
                          tr("%1 Aufträge", "%1 orders").arg(m.orders),
                          erpDatabase::centsText(m.cents) + QStringLiteral(" EUR"));
    return lines.join(QLatin1Char('\n'));
}

// The row counts from 1 and has to exist, as the access is by index; onUpdateZeilen checks this
// before it calls.
QString erpScreens::Impl::rowChartData(const Screen* s, int row) const
{
    const QHash<int, QString>& shown = s->edit.rows.at(row - 1);
    // Amounts as the rows show them: quantity times price.
    auto amount = [](const QHash<int, QString>& r) {
        qint64 price = 0;
        erpDatabase::parseCents(r.value(RowPrice), &price);
        return r.value(RowQuantity).toLongLong() * price;
    };
    const qint64 rowCents = amount(shown);
    // The total includes the row itself, so its amount is taken off again for the second bar. With
    // 2 pieces at 5.00 in the row and 1 at 30.00 in another, the bars are 10.00 and 30.00.
    qint64 total = 0;
    for (const QHash<int, QString>& other : s->edit.rows)
        total += amount(other);
    QStringList lines;
    lines << QStringLiteral("CHARTTYPE;BAR")
          << QStringLiteral("TITLECHART;") + tr("Position %1: %2", "Row %1: %2").arg(row).arg(shown.value(RowText))
          << QStringLiteral("TITLEY;EUR") << QStringLiteral("DECIMALSY;2") << QStringLiteral("3D;NO")
          << QStringLiteral("MARKERX;") + tr("Position %1", "Row %1").arg(row) + QLatin1Char(';') +
                 tr("übrige Positionen", "other rows")
          << QStringLiteral("STARTVALUES;") + tr("Betrag", "Amount")
          << QStringLiteral("VALUE;%1").arg(double(rowCents) / 100.0, 0, 'f', 2)
          << QStringLiteral("VALUE;%1").arg(double(total - rowCents) / 100.0, 0, 'f', 2);
    return lines.join(QLatin1Char('\n'));
}

// Number 1 gives the criteria table, another number the result table. Both run through the kind's
// column list, so a new column appears in both.
QString erpScreens::Impl::selectionPane(const erpKindDef& kind, int number) const
{
    // The tables of the selection, described for the panes of the selection's
    // layout: the criteria table (lower and upper bounds per column, which the
    // clerk types in) and the result table, with the same columns; their
    // server items come with the screen's item infos.
    const bool criteria = number == 1;
    // Wide enough for every column with its heading, the row numbers and the
    // scroll bar, and for the longest names beyond their columns' widths.
    int width = 20;
    for (const erpListColumnDef& c : kind.list)
        width += c.width;
    // Columns of 10 and 30 add up to 60 with the margin and are raised to 80; columns that add up
    // to 90 give 110.
    width = std::max(80, width);
    QString text = QStringLiteral("PANE NAME \"childPane%1\" GRID_LAYOUT 1 FILL_BOTH NOMARGINS;\n").arg(number);
    text += criteria ? QStringLiteral("  TABLE NAME \"vonBisTabelle\" EDITABLE DIM %1 5 FILL_HORIZONTAL;\n").arg(width)
                     : QStringLiteral("  TABLE NAME \"objekteTabelle\" DIM %1 16 FILL_BOTH READONLY;\n").arg(width);
    // A bound's column carries its server item, so that its rows are fetched
    // with their protection and the clerk can type into them.
    for (const erpListColumnDef& c : kind.list)
        text += QStringLiteral("    EDIT NAME \"%1\" TEXT \"%2\" DIM %3 1%4;\n")
                    .arg(QLatin1String(c.name), fromUtf8(german() ? c.titleDe : c.titleEn))
                    .arg(c.width)
                    .arg(criteria ? QStringLiteral(" ID %1 TYPE \"%2\" FUNCTION DO_TABLE").arg(c.s3ID).arg(QLatin1String(c.type)) : QStringLiteral(" READONLY"));
    text += QStringLiteral("  END\nEND\n");
    return text;
}

// Shows the selection of a kind and returns when it has ended. In pick mode `picked` holds the
// number of the accepted object, and it is 0 when none was accepted.
bool erpScreens::Impl::openSelection(const erpKindDef& kind, bool pick, qint64* picked, QString* why, bool searchAtOnce)
{
    Screen screen;
    screen.context = QStringLiteral("%1:%2").arg(QLatin1String(kind.command)).arg(++m_nextContext);
    screen.kind = &kind;
    screen.selection = true;
    screen.pick = pick;
    screen.mode = 3;
    s3Request_showScreen request;
    request.id.setNumber(erpSelectionScreenNumber).setScreenFileName(QString::fromLatin1(erpSelectionLayout));
    request.context.setAnwContext(screen.context);
    request.permissions.setShowAllowed(true).setSwitchCommandAllowed(true);
    request.mode.setIsShow(true);
    request.flags.setEmptyState(true).setSelectObjectMode(pick).setAutoStart(searchAtOnce);
    request.properties.setNumberOfLines(CriteriaRows)
        .setTypeOfDynamicScreen(QStringLiteral("OBJEKTWAHL"))
        .setGroup(QString::fromLatin1(kind.command));
    // The layout text and the item infos below are made from the same column list; the ID of a
    // criteria column must have its info there.
    request.dynamicScreen1 = selectionPane(kind, 1);
    request.dynamicScreen2 = selectionPane(kind, 2);
    // The search word is the one header item; the rest of the criteria are table items.
    II pattern;
    pattern.setS3ID(SelPattern).setName(QStringLiteral("suchbegriff")).setS3Type(QStringLiteral("T")).setMaxChar(60);
    request.headerItemInfos = {pattern};
    for (const erpListColumnDef& c : kind.list) {
        II info;
        info.setS3ID(c.s3ID).setName(s3String(QString::fromLatin1(c.name))).setS3Type(s3String(QString::fromLatin1(c.type))).setWidth(c.width).setMaxChar(60);
        request.tableItemInfos.append(info);
    }
    const bool ok = showScreen(&screen, request, why);
    *picked = screen.picked;
    return ok;
}

// Shows a prepared screen and stays in the call for as long as it is open; all work on the screen
// happens in the handlers served from inside.
bool erpScreens::Impl::showScreen(Screen* screen, const s3Request_showScreen& request, QString* why)
{
    // Registered before the request goes out, because the client asks for contents while the call
    // is still waiting. The entry is removed right after the call, failed or not, since the screen
    // object ends with the caller.
    m_screens.insert(screen->context, screen);
    s3Answer_showScreen shown;
    const bool ok = call<s3Service_showScreen>(request, &shown, why);
    m_screens.remove(screen->context);
    shared()->log(m_wire->sessionNumber(), QStringLiteral("screen %1 %2").arg(screen->context, shown.ok ? QStringLiteral("ended") : QStringLiteral("not shown")));
    return ok;
}

bool erpScreens::Impl::serveNested(const QString& service, QString* why)
{
    // Reading the flag also clears it, so one setting drops one connection. Returning false here
    // ends the waiting calls from the inside out.
    if (shared()->dropScreenConnection.exchange(false)) {
        *why = QStringLiteral("dropped on purpose during %1").arg(service);
        return false;
    }
// The service name is used as text for the comparison. The handler's expression is evaluated only
// on a match and its result returned at once.
#define ERP_SCREEN_SERVICE(name, handler) \
    if (service == QLatin1String(#name))  \
        return handler;
    // Old and _v2 services share one handler, which differs just in the service types and the type
    // of the cells. The outer parentheses keep the comma between the template arguments from
    // splitting the macro's own arguments.
    ERP_SCREEN_SERVICE(maskeUpdateZeilen, (onUpdateZeilen<s3Service_maskeUpdateZeilen, ID>(why)))
    ERP_SCREEN_SERVICE(maskeUpdateZeilen_v2, (onUpdateZeilen<s3Service_maskeUpdateZeilen_v2, ID_2>(why)))
    ERP_SCREEN_SERVICE(maskeUpdateFelder, (onUpdateFelder<s3Service_maskeUpdateFelder, ID>(why)))
    ERP_SCREEN_SERVICE(maskeUpdateFelder_v2, (onUpdateFelder<s3Service_maskeUpdateFelder_v2, ID_2>(why)))
    ERP_SCREEN_SERVICE(maskeInit, onInit(why))
    ERP_SCREEN_SERVICE(maskeSatzbearbeiten, onSatzbearbeiten(why))
    ERP_SCREEN_SERVICE(maskeSatzbeenden, onSatzbeenden(why))
    ERP_SCREEN_SERVICE(maskeFeldedit, (onFeldedit<s3Service_maskeFeldedit, ID>(why)))
    ERP_SCREEN_SERVICE(maskeFeldedit_v2, (onFeldedit<s3Service_maskeFeldedit_v2, ID_2>(why)))
    ERP_SCREEN_SERVICE(maskeButton, (onButton<s3Service_maskeButton, ID>(why)))
    ERP_SCREEN_SERVICE(maskeButton_v2, (onButton<s3Service_maskeButton_v2, ID_2>(why)))
    ERP_SCREEN_SERVICE(dbObjektwahlFillTab2, onFill(why))
    ERP_SCREEN_SERVICE(dbObjektwahlDoTab2, onDoTab2(why))
    ERP_SCREEN_SERVICE(objektwahlZeileToKommando, onZeileToKommando(why))
    ERP_SCREEN_SERVICE(maskeSortObjektwahl, onSortObjektwahl(why))
#undef ERP_SCREEN_SERVICE
    return m_wire->serveOther(service, why);
}

// --- Record screens: what to show -------------------------------------------------------

QString erpScreens::Impl::identOf(const Screen* s) const
{
    // A new record has no number yet and therefore no name to show.
    if (s->edit.number <= 0)
        return QString();
    switch (s->kind->kind) {
    case erpKind::Customer:
        return QStringLiteral("%1 %2").arg(s->edit.number).arg(s->edit.header.value(CustName));
    case erpKind::Article:
        return QStringLiteral("%1 %2").arg(s->edit.header.value(ArtNumber), s->edit.header.value(ArtName));
    case erpKind::Order:
        return QStringLiteral("%1 %2").arg(s->edit.number).arg(s->edit.header.value(OrdCustomerName));
    }
    return QString();
}

QString erpScreens::Impl::referenceOf(const Screen* s) const
{
    // Made of the kind's command and the number, as in (X 12) for a command X; empty until the
    // record has a number.
    return s->edit.number <= 0 ? QString()
                               : QStringLiteral("(%1 %2)").arg(QLatin1String(s->kind->command)).arg(s->edit.number);
}

// The one place that decides what a cell shows and whether it can be changed; full rows, single
// fields and edit answers all come through here. Unknown items and rows give an empty read-only
// value instead of being left out, so that the answer keeps one value for each item asked.
ID_2 erpScreens::Impl::valueOf(Screen* s, int row, int s3ID)
{
    if (s->selection) {
        if (row == 0)
            return content(s3ID == SelPattern ? s->criteria.pattern : QString(), false);
        // A column without bounds gives an empty pair, and looking it up adds nothing to the map.
        // Row 1 is the lower bound, row 2 the upper one.
        const auto range = s->criteria.ranges.value(s3ID);
        return content(row == 1 ? range.first : range.second, false);
    }
    if (!s->page.isEmpty())
        return content(row == 0 && s3ID == PageField ? s->page : QString(), true);
    if (row == 0) {
        const erpFieldDef* f = erpHeaderField(*s->kind, s3ID);
        if (f == nullptr)
            return content(QString(), true);
        // Derived fields stay protected even while the record is being changed, because the server
        // fills them itself.
        return content(s->edit.header.value(s3ID), f->derived || !s->editable(), f->mandatory);
    }
    const erpFieldDef* f = erpRowField(*s->kind, s3ID);
    // Has to come before the access by index below: the client may ask for a row that is no longer
    // there.
    if (row > s->edit.rows.size())
        return content(QString(), true);
    // The entry of id 0 is the row itself: its number.
    if (s3ID == 0)
        return content(QString::number(row), true);
    if (f == nullptr)
        return content(QString(), true);
    return content(s->edit.rows.at(row - 1).value(s3ID), f->derived || !s->editable(), f->mandatory);
}

// Lists the values row by row and, within a row, in the order of the items asked for.
QVector<ID_2> erpScreens::Impl::rowsAnswer(Screen* s, const s3Request_maskeUpdateZeilen& r)
{
    QVector<ID_2> out;
    const int first = r.updateAktZeile;
    // Without the "all rows" mark just this one row is answered. With it, an order of 100 rows
    // asked from row 1 brings rows 1 to 40, from 41 rows 41 to 80, and from 81 rows 81 to 100; a
    // start beyond the last row brings an empty list.
    int last = first;
    // All rows named: as many following rows as fit go with the first.
    if (first > 0 && r.updateZeilen == QVector<int>{-1})
        last = qMin(s->rowCount(), first + RowsPerAnswer - 1);
    for (int row = first; row <= last; ++row)
        for (const IIT& item : r.updateS3Items)
            out.append(valueOf(s, row, item.s3ID()));
    return out;
}

// Svc is the old or the _v2 service and Content the cell type its answer carries. An unknown
// context is answered with an empty list.
template <class Svc, class Content>
bool erpScreens::Impl::onUpdateZeilen(QString* why)
{
    typename Svc::Request r;
    if (!readRequest<Svc>(&r, why))
        return false;
    typename Svc::Answer a;
    Screen* s = screenOf(r.anwKontext);
    if (s != nullptr) {
        // Copied into one plain request type, so that rowsAnswer does not have to exist once for
        // each service version.
        s3Request_maskeUpdateZeilen plain;
        plain.updateAktZeile = r.updateAktZeile;
        plain.updateS3Items = r.updateS3Items;
        plain.updateZeilen = r.updateZeilen;
        // One row of an order asked for alone is the row of its zoom
        // window: its chart is filled first, inside the request.
        const int row = r.updateAktZeile;
        if (!s->selection && s->kind->kind == erpKind::Order && s->page.isEmpty() && !s->chart &&
            r.updateZeilen == QVector<int>{row} && row >= 1 && row <= s->rowCount()) {
            s3Request_ChartFromFile fill;
            fill.itemName = QStringLiteral("positionChart");
            fill.tab = true;
            fill.chartData = rowChartData(s, row);
            // A chart that the client did not fill does not stop the answer; only a broken
            // exchange does.
            s3Answer_ChartFromFile filled;
            if (!call<s3Service_ChartFromFile>(fill, &filled, why))
                return false;
        }
        // Read after the chart call, because requests served during that call may have changed the
        // record.
        const QVector<ID_2> values = rowsAnswer(s, plain);
        if constexpr (std::is_same<Content, ID>::value)
            a.alleInhalte = toIds(values);
        else
            a.alleInhalte = values;
        if (!s->selection) {
            a.objectExternalRepresentation = identOf(s);
            a.objectReference = referenceOf(s);
        }
    }
    return answer<Svc>(a, why);
}

// Unlike rowsAnswer, each item names its own row here, so header fields and cells of several rows
// can be mixed.
QVector<ID_2> erpScreens::Impl::fieldsAnswer(Screen* s, const QVector<IRIT>& items)
{
    QVector<ID_2> out;
    for (const IRIT& item : items)
        out.append(valueOf(s, item.row(), item.s3ID()));
    return out;
}

// Serves single fields in both service versions; the values come back in the order in which they
// were asked for.
template <class Svc, class Content>
bool erpScreens::Impl::onUpdateFelder(QString* why)
{
    typename Svc::Request r;
    if (!readRequest<Svc>(&r, why))
        return false;
    typename Svc::Answer a;
    if (Screen* s = screenOf(r.anwKontext)) {
        const QVector<ID_2> values = fieldsAnswer(s, r.updateRowS3Items);
        if constexpr (std::is_same<Content, ID>::value)
            a.alleInhalte = toIds(values);
        else
            a.alleInhalte = values;
        a.objectExternalRepresentation = identOf(s);
        a.objectReference = referenceOf(s);
    }
    return answer<Svc>(a, why);
}

// Answers the start of a screen with its heading and the first cursor position. The chart and the
// news page leave early, as they have neither a record nor criteria to prepare.
bool erpScreens::Impl::onInit(QString* why)
{
    s3Request_maskeInit r;
    if (!readRequest<s3Service_maskeInit>(&r, why))
        return false;
    s3Answer_maskeInit a;
    a.nextCursorPos = cursor(-1, -1);
    Screen* chartScreen = screenOf(r.anwKontext);
    if (chartScreen && chartScreen->chart) {
        // The chart is filled inside the screen's start, as a server does.
        s3Request_ChartFromFile fill;
        fill.itemName = QStringLiteral("umsatzChart");
        fill.chartData = chartData();
        s3Answer_ChartFromFile filled;
        // The chart has to be sent before this request is answered, so the call runs nested inside
        // it.
        if (!call<s3Service_ChartFromFile>(fill, &filled, why))
            return false;
        shared()->log(m_wire->sessionNumber(), QStringLiteral("chart %1 %2").arg(filled.ok ? QStringLiteral("filled") : QStringLiteral("not filled"), filled.errText));
        a.uebNeu = tr("Umsatz", "Sales");
        return answer<s3Service_maskeInit>(a, why);
    }
    if (chartScreen && !chartScreen->page.isEmpty()) {
        a.uebNeu = tr("Neuigkeiten", "News");
        return answer<s3Service_maskeInit>(a, why);
    }
    if (Screen* s = screenOf(r.anwKontext)) {
        a.append = true;
        if (s->selection)
            a.uebNeu = fromUtf8(german() ? s->kind->searchTitleDe : s->kind->searchTitleEn);
        else
            a.uebNeu = s->mode == 1 ? tr("(neu)", "(new)") : identOf(s);
        // Sorting is offered just for results; onSortObjektwahl does the work.
        a.sortErlaubt = s->selection;
        // The first field the clerk changes.
        if (!s->selection && s->editable() && !s->kind->header.isEmpty())
            for (const erpFieldDef& f : s->kind->header)
                if (!f.derived) {
                    a.nextCursorPos = cursor(0, f.s3ID);
                    break;
                }
    }
    return answer<s3Service_maskeInit>(a, why);
}

// --- Record screens: changes -------------------------------------------------------------

void erpScreens::Impl::recompute(Screen* s)
{
    // Orders are the kind with calculated fields here: the position, the amount of a row and the
    // total. It has to run after each change to the rows.
    if (s->kind->kind != erpKind::Order)
        return;
    qint64 total = 0;
    for (int i = 0; i < s->edit.rows.size(); ++i) {
        QHash<int, QString>& row = s->edit.rows[i];
        // Positions are numbered anew each time, so that inserting or deleting a row leaves no gap
        // or duplicate.
        row.insert(RowPos, QString::number(i + 1));
        qint64 price = 0;
        erpDatabase::parseCents(row.value(RowPrice), &price);
        // A quantity that is no whole number counts as 0 instead of stopping the sum; check()
        // refuses it on saving. For example, 3 pieces at 2.50 give 7.50, and "abc" pieces give 0.
        bool ok = false;
        const qint64 quantity = row.value(RowQuantity).toLongLong(&ok);
        const qint64 amount = ok ? quantity * price : 0;
        row.insert(RowAmount, erpDatabase::centsText(amount));
        total += amount;
    }
    s->edit.header.insert(OrdTotal, erpDatabase::centsText(total));
}

// Returns false with a message when the input is refused or names an unknown customer or article.
// The two change flags tell the caller what the client has to fetch again, and they can be set
// along with a false result.
bool erpScreens::Impl::applyEdit(Screen* s, int row, int s3ID, const QString& raw, QString* message, bool* rowsChanged,
                                 bool* headerChanged, QString* shown)
{
    const QString text = raw.trimmed();
    *shown = text;
    // Criteria are taken as typed, without a check; they take effect with the next search.
    if (s->selection) {
        if (row == 0 && s3ID == SelPattern)
            s->criteria.pattern = text;
        else if (row == 1 || row == 2) {
            // The access creates the pair when the column gets its first bound.
            auto& range = s->criteria.ranges[s3ID];
            (row == 1 ? range.first : range.second) = text;
        }
        return true;
    }
    // Checked here as well as shown by the protection, so that an edit request for a displayed
    // record changes nothing.
    if (!s->editable()) {
        *message = tr("Der Datensatz wird nur angezeigt.", "The record is only shown.");
        return false;
    }
    const erpFieldDef* f = row == 0 ? erpHeaderField(*s->kind, s3ID) : erpRowField(*s->kind, s3ID);
    if (f == nullptr || f->derived || row > s->edit.rows.size()) {
        *message = tr("Das Feld kann nicht geändert werden.", "The field cannot be changed.");
        return false;
    }
    QString value = text;
    // Amounts are brought into one written form through cents, so equal amounts are stored as
    // equal text. Text that is no amount is refused before anything is stored.
    if (QLatin1String(f->type) == QLatin1String("R")) {
        qint64 cents = 0;
        if (!erpDatabase::parseCents(text, &cents)) {
            *message = tr("\"%1\" ist kein Betrag.", "\"%1\" is no amount.").arg(text);
            return false;
        }
        value = erpDatabase::centsText(cents);
    }
    if (row == 0) {
        // Stored before the customer is looked up: an unknown number stays in the field for the
        // clerk to correct, and check() refuses it on saving.
        s->edit.header.insert(s3ID, value);
        if (s->kind->kind == erpKind::Order && s3ID == OrdCustomer) {
            QString name;
            if (!m_db->customerName(value.toLongLong(), &name)) {
                *message = tr("Den Kunden %1 gibt es nicht.", "There is no customer %1.").arg(value);
                name.clear();
            }
            // An unknown customer empties the name, so that the name of the former customer does
            // not stand beside the new number.
            s->edit.header.insert(OrdCustomerName, name);
            *headerChanged = true;
            if (!message->isEmpty())
                return false;
        }
    } else {
        QHash<int, QString>& cells = s->edit.rows[row - 1];
        cells.insert(s3ID, value);
        // Typing an article fills the row from the article's own data: the name and the price
        // replace what stood there, and the number is kept in capitals.
        if (s3ID == RowArticle) {
            QString name;
            qint64 price = 0;
            if (m_db->article(value, &name, &price)) {
                cells.insert(RowArticle, value.toUpper());
                value = value.toUpper();
                cells.insert(RowText, name);
                cells.insert(RowPrice, erpDatabase::centsText(price));
            } else {
                // The number stays as typed and the price stays too; just the name is emptied, as
                // it belonged to the former article.
                cells.insert(RowText, QString());
                *message = tr("Den Artikel %1 gibt es nicht.", "There is no article %1.").arg(value);
            }
        }
        // Runs for an unknown article as well. The flags are set before the return below, so that
        // the client also fetches the emptied name.
        recompute(s);
        *rowsChanged = true;
        *headerChanged = true;
        if (!message->isEmpty())
            return false;
    }
    *shown = value;
    return true;
}

// Applies one typed value and answers with the value that the field shall show afterwards. A
// message, if there is one, is shown and closed before the answer goes out.
template <class Svc, class Content>
bool erpScreens::Impl::onFeldedit(QString* why)
{
    typename Svc::Request r;
    if (!readRequest<Svc>(&r, why))
        return false;
    typename Svc::Answer a;
    Screen* s = screenOf(r.anwKontext);
    // Starts from "refused, nothing to fetch"; this is also what a request for an unknown screen
    // gets.
    noUpdates(a, s ? s->rowCount() : 0);
    a.ok = false;
    a.rowOut = -1;
    if (s != nullptr && s->chart) {
        // A dragged bar: the change text names the month, the old and the new value.
        const QString change = r.inhalt;
        shared()->log(m_wire->sessionNumber(), QStringLiteral("chart changed %1").arg(change));
        shared()->addChartChange(change);
        a.ok = true;
    } else if (s != nullptr) {
        QString message, shown;
        bool rowsChanged = false, headerChanged = false;
        a.ok = applyEdit(s, r.row, r.s3ID, r.inhalt, &message, &rowsChanged, &headerChanged, &shown);
        if (!message.isEmpty() && !tell(message, *s->kind, why))
            return false;
        // The field shows the value as the server keeps it.
        a.rowOut = r.row;
        a.s3IDOut = r.s3ID;
        a.s3TypeOut = r.s3Type;
        // Asked from the record and not from the typed text: a refused amount gives way to the
        // former value, while an unknown article stays as typed.
        const ID_2 value = valueOf(s, r.row, r.s3ID);
        if constexpr (std::is_same<Content, ID>::value)
            a.inhaltNeu = toId(value);
        else
            a.inhaltNeu = value;
        // The contents of the header are enough, because typing into a field does not change what
        // is protected.
        if (headerChanged) {
            a.updateKopfInhalt = true;
            a.updateKopfSchutz = false;
        }
        // Just the edited row is fetched: the amounts and positions of the other rows do not
        // depend on it, and the total is part of the header.
        if (rowsChanged && r.row > 0) {
            a.updateTabInhalt = true;
            a.updateZeilen = {r.row};
        }
    }
    return answer<Svc>(a, why);
}

// Inserts and deletes order rows. Other buttons and other kinds are answered with ok and change
// nothing.
template <class Svc, class Content>
bool erpScreens::Impl::onButton(QString* why)
{
    typename Svc::Request r;
    if (!readRequest<Svc>(&r, why))
        return false;
    typename Svc::Answer a;
    Screen* s = screenOf(r.anwKontext);
    noUpdates(a, s ? s->rowCount() : 0);
    a.ok = true;
    a.rowOut = -1;
    if (s != nullptr && !s->selection && s->kind->kind == erpKind::Order) {
        const QString action = r.aktionStr;
        // The client gets a message and ok false; the order stays as it is.
        if (!s->editable() && (action == QLatin1String("INS_LINE") || action == QLatin1String("DEL_LINE"))) {
            a.ok = false;
            if (!tell(tr("Der Auftrag wird nur angezeigt.", "The order is only shown."), *s->kind, why))
                return false;
        } else if (action == QLatin1String("INS_LINE")) {
            // The new row goes before the named one: row 3 gives index 2. Row 0 is raised to the
            // start, and with 5 rows a row of 9 is cut to 5, which appends.
            const int at = qBound(0, r.row - 1, s->edit.rows.size());
            QHash<int, QString> row;
            // Starts with one piece, so that the clerk has to fill in just the article before the
            // row passes check().
            row.insert(RowQuantity, QStringLiteral("1"));
            s->edit.rows.insert(at, row);
            recompute(s);
            // The rows behind the new one have moved and got new positions, so the whole table is
            // fetched again.
            fetchAll(a, s->rowCount(), true);
            // The index is one less than the row number, so the cursor lands on the new row's
            // article.
            a.nextCursorPos = cursor(at + 1, RowArticle);
        } else if (action == QLatin1String("DEL_LINE") && r.row >= 1 && r.row <= s->edit.rows.size()) {
            s->edit.rows.remove(r.row - 1);
            recompute(s);
            fetchAll(a, s->rowCount(), true);
            // The cursor stays on the same row number, which now shows the following row. After
            // deleting row 5 of 5 it goes to row 4, and in an empty table it is not set.
            if (!s->edit.rows.isEmpty())
                a.nextCursorPos = cursor(qMin(r.row, s->edit.rows.size()), RowArticle);
        }
    }
    return answer<Svc>(a, why);
}

// Stops at the first broken rule and points the cursor at its field. With an empty result `at` is
// left as the caller set it.
QString erpScreens::Impl::check(Screen* s, CP* at)
{
    const QHash<int, QString>& h = s->edit.header;
    switch (s->kind->kind) {
    case erpKind::Customer: {
        if (h.value(CustName).trimmed().isEmpty()) {
            *at = cursor(0, CustName);
            return tr("Bitte einen Namen eingeben.", "Please enter a name.");
        }
        // applyEdit takes an amount without looking at its sign, so negative ones are caught here.
        qint64 credit = 0;
        if (erpDatabase::parseCents(h.value(CustCredit), &credit) && credit < 0) {
            *at = cursor(0, CustCredit);
            return tr("Das Kreditlimit darf nicht negativ sein.", "The credit limit must not be negative.");
        }
        return QString();
    }
    case erpKind::Article: {
        if (h.value(ArtName).trimmed().isEmpty()) {
            *at = cursor(0, ArtName);
            return tr("Bitte eine Bezeichnung eingeben.", "Please enter a description.");
        }
        qint64 price = 0;
        if (erpDatabase::parseCents(h.value(ArtPrice), &price) && price < 0) {
            *at = cursor(0, ArtPrice);
            return tr("Der Preis darf nicht negativ sein.", "The price must not be negative.");
        }
        return QString();
    }
    case erpKind::Order:
        break;
    }
    // Orders leave the switch and are checked here. Customer and articles are looked up again,
    // because applyEdit keeps unknown numbers in the fields. An order without rows passes.
    QString name;
    if (!m_db->customerName(h.value(OrdCustomer).toLongLong(), &name)) {
        *at = cursor(0, OrdCustomer);
        return tr("Bitte einen vorhandenen Kunden eingeben.", "Please enter an existing customer.");
    }
    for (int i = 0; i < s->edit.rows.size(); ++i) {
        const QHash<int, QString>& row = s->edit.rows.at(i);
        QString text;
        qint64 price = 0;
        if (!m_db->article(row.value(RowArticle), &text, &price)) {
            *at = cursor(i + 1, RowArticle);
            return tr("Position %1: Den Artikel \"%2\" gibt es nicht.", "Row %1: there is no article \"%2\".")
                .arg(i + 1)
                .arg(row.value(RowArticle));
        }
        // Quantities are whole numbers: "0" and "-1" are refused for their value, "2,5" and an
        // empty text because they do not convert.
        bool ok = false;
        const qint64 quantity = row.value(RowQuantity).toLongLong(&ok);
        if (!ok || quantity <= 0) {
            *at = cursor(i + 1, RowQuantity);
            return tr("Position %1: Die Menge muss größer als 0 sein.", "Row %1: the quantity must be greater than 0.")
                .arg(i + 1);
        }
    }
    return QString();
}

// `saved` tells whether the record was stored; the return value tells just whether the exchange
// still works. After a broken rule or a failed write the clerk has been told and the typed values
// are still in `edit`.
bool erpScreens::Impl::save(Screen* s, bool* saved, QString* why)
{
    *saved = false;
    CP at = cursor(-1, -1);
    const QString broken = check(s, &at);
    if (!broken.isEmpty())
        return tell(broken, *s->kind, why);
    // The record is handed over by pointer. The lines below use its number, so for a new record it
    // has to be set once the write is done.
    if (!m_db->write(s->kind->kind, &s->edit)) {
        shared()->log(m_wire->sessionNumber(), QStringLiteral("saving failed: %1").arg(m_db->lastError()));
        return tell(tr("Der Datensatz konnte nicht gespeichert werden.", "The record could not be saved."), *s->kind, why);
    }
    shared()->log(m_wire->sessionNumber(), QStringLiteral("%1 %2 saved").arg(QLatin1String(s->kind->command)).arg(s->edit.number));
    // Read back so that the screen holds what the database really stored. If that fails, the
    // written values are kept as the saved state.
    erpRecord reread;
    if (m_db->read(s->kind->kind, s->edit.number, &reread))
        s->edit = reread;
    s->saved = s->edit;
    *saved = true;
    return true;
}

// Switches an open record screen to another record or to another mode. A named record comes first
// and is shown in mode 3; the action is then applied to it, so naming record 12 together with
// FileEdit loads 12 and locks it.
bool erpScreens::Impl::onSatzbearbeiten(QString* why)
{
    s3Request_maskeSatzbearbeiten r;
    if (!readRequest<s3Service_maskeSatzbearbeiten>(&r, why))
        return false;
    s3Answer_maskeSatzbearbeiten a;
    Screen* s = screenOf(r.anwKontext);
    noUpdates(a, s ? s->rowCount() : 0);
    a.posteditOk = false;
    // The defaults for a refusal: nothing was switched, and holenOk says whether a stored record
    // is still on the screen.
    a.holenOk = s != nullptr && s->edit.number > 0;
    if (s == nullptr || s->selection)
        return answer<s3Service_maskeSatzbearbeiten>(a, why);
    const QString action = r.aktionStr;
    // The identity field names another record by its number.
    const qint64 named = QString(r.objIdent).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLongLong();
    // The number is the first word of the identity, so "12 Name" gives 12. A word that is no
    // number gives 0 and, like the number already shown, leads to no change of record.
    if (named > 0 && named != s->edit.number) {
        erpRecord other;
        // Read before anything is given up: when the record does not exist, the present one stays
        // with its mode and its lock.
        if (!m_db->read(s->kind->kind, named, &other)) {
            if (!tell(tr("Den Datensatz %1 gibt es nicht.", "There is no record %1.").arg(named), *s->kind, why))
                return false;
            return answer<s3Service_maskeSatzbearbeiten>(a, why);
        }
        // Before the copy on the next line, because the lock is found by the number that is still
        // in `edit`.
        unlock(s);
        s->saved = s->edit = other;
        s->mode = 3;
    }
    if (action == QLatin1String("FileEdit") && s->edit.number > 0 && s->mode != 4) {
        bool ok = false;
        // When somebody else holds the record the mode stays as it was, and the flags in the
        // answer tell the client so.
        if (!lock(s, why, &ok))
            return false;
        if (ok)
            s->mode = 4;
    } else if (action == QLatin1String("FileView") && s->mode != 3) {
        unlock(s);
        // Going back to showing drops unsaved changes without asking. A new record has no number
        // and ends up as the empty screen, mode 5.
        s->edit = s->saved;
        s->mode = s->edit.number > 0 ? 3 : 5;
    } else if (action == QLatin1String("FileNew")) {
        // The lock of the record shown until now goes first; the new record needs none, as it has
        // no number yet.
        unlock(s);
        s->saved = s->edit = erpRecord();
        s->mode = 1;
    }
    a.posteditOk = true;
    a.holenOk = s->edit.number > 0 || s->mode == 1;
    a.isNeu = s->mode == 1;
    a.isZeig = s->mode == 3;
    a.isAend = s->mode == 4;
    // Contents and protection both depend on the mode, so the client fetches the whole screen; the
    // table only for kinds that have row fields.
    fetchAll(a, s->rowCount(), !s->kind->rows.isEmpty());
    a.lastObjectExternalRepresentation = identOf(s);
    a.lastObjectReference = referenceOf(s);
    return answer<s3Service_maskeSatzbearbeiten>(a, why);
}

// Decides whether a screen may close. Each way out either closes and gives the lock back, or
// leaves the screen open with its mode and its lock unchanged.
bool erpScreens::Impl::onSatzbeenden(QString* why)
{
    s3Request_maskeSatzbeenden r;
    if (!readRequest<s3Service_maskeSatzbeenden>(&r, why))
        return false;
    s3Answer_maskeSatzbeenden a;
    Screen* s = screenOf(r.anwKontext);
    noUpdates(a, s ? s->rowCount() : 0);
    a.posteditOk = true;
    a.holenOk = true;
    if (s == nullptr || s->selection) {
        a.schliessen = true;
        return answer<s3Service_maskeSatzbeenden>(a, why);
    }
    const QString name = r.endeButtonName;
    // Closing is the default; it also holds for buttons not named below and for FileAbort on an
    // unchanged record.
    bool close = true;
    if (name == QLatin1String("FileSaveClose") || name == QLatin1String("FileSaveNext")) {
        // A record that is just shown has nothing to save and closes at once.
        if (s->editable()) {
            bool saved = false;
            if (!save(s, &saved, why))
                return false;
            // A broken rule or a failed write keeps the screen open, so that the typed values are
            // not lost.
            close = saved;
        }
    } else if (name == QLatin1String("FileAbort") && s->changed()) {
        // Closing a changed record asks whether to keep the changes.
        s3Request_dialogBox question;
        question.titel = title(*s->kind);
        question.inhalt = s->edit.number > 0
                              ? tr("Die Änderungen an %1 speichern?", "Save the changes to %1?").arg(identOf(s))
                              : tr("Den neuen Datensatz speichern?", "Save the new record?");
        question.buttons = QStringLiteral("BU_YES_NO_CANCEL");
        s3Answer_dialogBox choice;
        if (!call<s3Service_dialogBox>(question, &choice, why))
            return false;
        // Button 1 saves and closes if that worked, 0 closes and drops the changes, and any other
        // result keeps the screen open with the changes.
        if (choice.termButton == 1) {
            bool saved = false;
            if (!save(s, &saved, why))
                return false;
            close = saved;
        } else {
            close = choice.termButton == 0;
        }
    } else if (name == QLatin1String("FileCancelNext")) {
        // Takes back the changes and stays on the record; the mode and the lock are kept, so the
        // clerk can go on typing.
        s->edit = s->saved;
        close = false;
    }
    if (close) {
        unlock(s);
        a.schliessen = true;
        return answer<s3Service_maskeSatzbeenden>(a, why);
    }
    // The screen stays with what the clerk typed; the cursor goes where the rule points.
    a.posteditOk = name == QLatin1String("FileCancelNext");
    a.isNeu = s->mode == 1;
    a.isZeig = s->mode == 3;
    a.isAend = s->mode == 4;
    a.lastObjectExternalRepresentation = identOf(s);
    a.lastObjectReference = referenceOf(s);
    // Two reasons to stay open: in the first branch the typed values remain on the client and
    // nothing is fetched, in the second the restored record has to replace them.
    if (!a.posteditOk) {
        CP at = cursor(-1, -1);
        // Repeated just to find the field; save() has already told the text. When no rule is
        // broken, as after a cancelled question, the cursor position stays unset.
        check(s, &at);
        a.nextCursorPos = at;
    } else {
        fetchAll(a, s->rowCount(), !s->kind->rows.isEmpty());
    }
    return answer<s3Service_maskeSatzbeenden>(a, why);
}

// --- Selections ----------------------------------------------------------------------------

bool erpScreens::Impl::onFill(QString* why)
{
    // Answers one portion of a search. The rows come from the portion read ahead or from the
    // database; a large first portion is split into pushed rows and the answer, and the following
    // portion is read once the answer is out.
    s3Request_dbObjektwahlFillTab2 r;
    if (!readRequest<s3Service_dbObjektwahlFillTab2>(&r, why))
        return false;
    s3Answer_dbObjektwahlFillTab2 a;
    Screen* s = screenOf(r.anwKontext);
    noUpdates(a, CriteriaRows);
    if (s == nullptr || !s->selection)
        return answer<s3Service_dbObjektwahlFillTab2>(a, why);
    // A portion asks for 1 to 256 rows; anything else is taken as 256.
    const int wanted = r.maxAnzZeilenInhalte >= 1 && r.maxAnzZeilenInhalte <= MaxPortion ? r.maxAnzZeilenInhalte : MaxPortion;
    if (r.first)
        s->searching = s->criteria;
    // The client names the last row it has, and the search goes on behind it; an empty key starts
    // at the beginning.
    const QByteArray after = r.first ? QByteArray() : QByteArray(r.schlZeileVorher);
    QVector<DSR> rows;
    bool more = false;
    // The portion read ahead serves when it follows the same row and no record
    // changed since; anything else is read now.
    if (s->aheadValid && !r.first && s->aheadKey == after && s->aheadChanges == erpDatabase::changes()) {
        rows = std::move(s->ahead);
        // Has to be worked out before the cut below. With 256 rows read ahead and 100 wanted, 100
        // go out and `more` becomes true; the other 156 are dropped and read again when the client
        // asks for them.
        more = s->aheadMore || rows.size() > wanted;
        rows.resize(qMin(rows.size(), wanted));
    } else if (!read(s, after, wanted, &rows, &more)) {
        return answer<s3Service_dbObjektwahlFillTab2>(a, why);
    }
    // A portion read ahead serves once. One that did not fit is dropped here, before a new one may
    // be read below.
    s->aheadValid = false;
    s->ahead.clear();
    int next = 0;
    // The first rows of a search go ahead of the answer, so that they show at once.
    if (r.first && rows.size() > PushedBatchRows) {
        // Of 200 rows, 64 are pushed by this call and the answer brings the other 136. Up to 64
        // rows all come in the answer.
        s3Request_dbObjektwahlAddSearchResults push;
        push.searchResults = rows.mid(0, PushedBatchRows);
        next = PushedBatchRows;
        s3Answer_dbObjektwahlAddSearchResults goOn;
        if (!call<s3Service_dbObjektwahlAddSearchResults>(push, &goOn, why))
            return false;
        // The client does not want more now. The answer has no rows but says that there are some
        // left.
        if (!goOn.weitermachen) {
            // Stopped: the rest stays for a later portion.
            a.nochWasDa = true;
            return answer<s3Service_dbObjektwahlFillTab2>(a, why);
        }
    }
    // Taken before the next line, which may move the rows away.
    const QByteArray last = rows.isEmpty() ? QByteArray() : QByteArray(rows.constLast().objectData().dbKey());
    a.searchResults = next == 0 ? std::move(rows) : rows.mid(next);
    a.nochWasDa = more;
    // Sent before reading ahead, so that the client does not wait for a portion it has not asked
    // for.
    if (!answer<s3Service_dbObjektwahlFillTab2>(a, why))
        return false;
    // While the client takes these rows, the next portion is read.
    if (more && !last.isEmpty()) {
        // The change count is taken before the search: a record changed while it runs makes the
        // counts differ, and the portion is then read anew instead of being shown outdated.
        s->aheadChanges = erpDatabase::changes();
        // Reads the largest portion allowed, as the size of the next request is not known yet;
        // onFill cuts it to the size wanted. A failed search leaves the portion unused.
        s->aheadValid = read(s, last, MaxPortion, &s->ahead, &s->aheadMore);
        s->aheadKey = last;
    }
    return true;
}

// Up to `limit` results of the screen's running search after the object `after`.
bool erpScreens::Impl::read(Screen* s, const QByteArray& after, int limit, QVector<DSR>* rows, bool* more)
{
    rows->clear();
    QVector<erpHit> hits;
    // Searches with the criteria frozen at the first portion, not with those on the screen. A
    // failure is logged and gives false; the clerk gets an answer without rows.
    if (!m_db->search(s->kind->kind, s->searching, after, limit, &hits, more)) {
        shared()->log(m_wire->sessionNumber(), QStringLiteral("search failed: %1").arg(m_db->lastError()));
        return false;
    }
    rows->reserve(hits.size());
    for (const erpHit& hit : hits) {
        DSR row;
        DOD object;
        // The key carries the object's number. The client sends it back as the start of the next
        // portion and as the chosen row, where numberOfKey turns it into the number again.
        object.setIdentNumberSearchWord(hit.ident)
            .setReference(QStringLiteral("(%1)").arg(hit.number))
            .setDbKey(erpDatabase::keyOf(hit.number));
        row.setObjectData(object);
        QVector<ID> cells;
        cells.reserve(hit.cells.size());
        for (const QString& c : hit.cells)
            cells.append(toId(content(c, true)));
        row.setRowData(cells);
        rows->append(row);
    }
    return true;
}

// Takes the accepted row of a selection in pick mode. The number is left in the screen, where
// openSelection reads it after the screen has ended; in other cases nothing is picked.
bool erpScreens::Impl::onDoTab2(QString* why)
{
    s3Request_dbObjektwahlDoTab2 r;
    if (!readRequest<s3Service_dbObjektwahlDoTab2>(&r, why))
        return false;
    s3Answer_dbObjektwahlDoTab2 a;
    Screen* s = screenOf(r.anwKontext);
    const qint64 number = erpDatabase::numberOfKey(r.zeilenSchluessel);
    if (s != nullptr && s->selection && s->pick && !r.noZeile && number > 0) {
        s->picked = number;
        a.ok = true;
    }
    return answer<s3Service_dbObjektwahlDoTab2>(a, why);
}

// Turns a result row into a command text that runCommand understands, instead of opening the
// record here: row 12 of a kind with command X gives "X 12 AENDERN" or "X 12 ZEIGEN".
bool erpScreens::Impl::onZeileToKommando(QString* why)
{
    s3Request_objektwahlZeileToKommando r;
    if (!readRequest<s3Service_objektwahlZeileToKommando>(&r, why))
        return false;
    s3Answer_objektwahlZeileToKommando a;
    Screen* s = screenOf(r.anwKontext);
    const qint64 number = erpDatabase::numberOfKey(r.zeilenSchluessel);
    if (s != nullptr && s->selection) {
        const QString command = QLatin1String(s->kind->command);
        const QString action = r.aktionStr;
        // A new record needs no row, so this is asked before the number. Without a valid row the
        // other actions leave the command empty.
        if (action == QLatin1String("ObjektNeu"))
            a.komString = command + QStringLiteral(" NEU");
        else if (number > 0 && action == QLatin1String("ObjektAendern"))
            a.komString = QStringLiteral("%1 %2 AENDERN").arg(command).arg(number);
        else if (number > 0)
            a.komString = QStringLiteral("%1 %2 ZEIGEN").arg(command).arg(number);
    }
    return answer<s3Service_objektwahlZeileToKommando>(a, why);
}

// Sorts the column values that the client sends along and answers with an order of rows; neither
// the database nor the screen's state is used.
bool erpScreens::Impl::onSortObjektwahl(QString* why)
{
    s3Request_maskeSortObjektwahl r;
    if (!readRequest<s3Service_maskeSortObjektwahl>(&r, why))
        return false;
    s3Answer_maskeSortObjektwahl a;
    // Points into the request's value lists instead of copying them, so the request has to live
    // until the sort is done.
    struct Key
    {
        const QVector<s3String>* values;
        bool ascending;
    };
    QVector<Key> keys;
    int rows = -1;
    // A column number of 0 or less means that this sort level is unused. The first used one sets
    // the number of rows, and one of another length is left out, because the sort reads all lists
    // with the same index.
    auto add = [&](int column, const QVector<s3String>& values, bool ascending) {
        if (column <= 0)
            return;
        if (rows < 0)
            rows = values.size();
        if (values.size() == rows)
            keys.append({&values, ascending});
    };
    add(r.sortCol1, r.sortValues1, r.sortAsc1);
    add(r.sortCol2, r.sortValues2, r.sortAsc2);
    add(r.sortCol3, r.sortValues3, r.sortAsc3);
    QVector<int> order(qMax(rows, 0));
    std::iota(order.begin(), order.end(), 0);
    // Numbers compare as numbers, texts without letter case.
    auto less = [](const s3String& x, const s3String& y) {
        // As numbers 9 comes before 10, while as texts "10" would come first. When one of the two
        // is no number, both are compared as texts.
        bool nx = false, ny = false;
        const double dx = QString(x).toDouble(&nx), dy = QString(y).toDouble(&ny);
        if (nx && ny)
            return dx < dy;
        return QString::compare(x, y, Qt::CaseInsensitive) < 0;
    };
    // The first column in which two rows differ decides; a descending column turns its result
    // round. Rows equal in all columns give false both ways, and the stable sort leaves them in
    // their former order.
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
        for (const Key& k : keys) {
            const s3String& x = k.values->at(i);
            const s3String& y = k.values->at(j);
            if (less(x, y))
                return k.ascending;
            if (less(y, x))
                return !k.ascending;
        }
        return false;
    });
    // Lists the old row numbers, counted from 1, in their new order: the values c, a, b sorted
    // upwards give 2, 3, 1.
    for (int i : order)
        a.newRowNumbers.append(i + 1);
    return answer<s3Service_maskeSortObjektwahl>(a, why);
}
