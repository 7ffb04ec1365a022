/*
 * Checks the description of the services against names, field counts and label widths that are
 * written out a second time here. The first tests put names through the lookups that sort services
 * into kinds and hand out their functions. The middle ones compare compile-time figures of the
 * request and answer structs, and the last walks the services and one answer's fields as a generic
 * caller would. No connection is opened: the work is done on tables, types and one endpoint in
 * memory. Adding or renaming a service means changing the lists and totals here as well.
 */
#include "servicetestsupport.h"

#include "../support/testsupport.h"

#include <socket/so_pak.h>

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

namespace {
// The names as the protocol fixes them, written out apart from the description.
const QStringList uxNames = {
    "communicationInit", "anwendungInit", "anwendungInit_v4", "anwendungFinish", "verweisInfo",
    "readOnlyInfo", "dbObjektInfo", "dbMaskeInfo", "dbMaskeInfo_v2", "dbVartabInfo", "zubAnAus",
    "zubMode", "zubStartDirectMode", "zubInfo", "komInterpret", "verweisToKommando",
    "objektwahlZeileToKommando", "maskeToKommando", "maskeInit", "maskeSatzbearbeiten",
    "maskeSatzbeenden", "maskeButton", "maskeButton_v2", "maskeFeldedit", "maskeFeldedit_v2",
    "maskeWerteSetzen", "maskeUpdateZeilen", "maskeUpdateZeilen_v2", "maskeUpdateFelder",
    "maskeUpdateFelder_v2", "maskeMarkTableRows", "maskeMarkTableRows_v2", "maskeSortTable",
    "maskeSortObjektwahl", "dbObjektwahlFillTab2", "dbObjektwahlDoTab2", "showContextHelp",
    "saveTextFile", "loadTextFile", "getGuiResources", "getGuiResources_v2", "getUserFile",
    "getOneTimePasswd"};
// Each of these has an immediate function and neither a recv nor a send function; the first test
// checks that split name by name.
const QStringList immediateNames = {
    "testOut", "setScreenField", "setScreenField_v2", "insertScreenRow", "removeScreenRow",
    "moveScreenRows", "lg_makeWin", "lg_endWin", "lg_lineout", "lg_breitFenster", "lg_cls",
    "lg_abbrErlaubt", "lg_abgebrochen", "lg_seiteNeu", "lg_dateiAusgeben", "progress_makeWin",
    "progress_abgebrochen", "progress_initWin", "progress_setText", "progress_closeWin",
    "fileOpen", "fileClose", "fileWriteLine", "fileReadLine", "fileCopyToClient",
    "fileCopyToServer", "errorReportsCopyToServer", "popupMenu", "DDEInit", "DDEExit", "DDEInfo",
    "ChartFromFile", "dbObjektwahlAddSearchResults", "setStatusMsg", "setStatusColor",
    "pcGetClip", "pcWriteClip", "starteProgramm", "callBrowser", "execVYXKommando",
    "listConnectionIDs", "setSession", "accessUserFile", "fetchFile", "pushFile"};
// These have a recv and a send function instead of an immediate one. "pause" belongs here because
// it has that pair, although s3SoServiceIsModalPC answers false for it.
const QStringList modalNames = {
    "showScreen", "requestScreenUpdate", "readString", "dialogBox", "errorMessage",
    "listboxDialog", "textEditorDialog", "htmlEditorDialog", "calendarDialog", "DDEPoke",
    "DDERequest", "DDEExec", "starteProgrammWarten", "execVYXKommandoWarten",
    "execVYXKommandoFenster", "pause", "shellOpen", "callScreenEditorVartab",
    "callScreenEditorInfosystem"};
} // namespace

// The loops run the same lookups with different expected results, so a name entered in a second
// table fails here just as one missing from its own table does.
TEST(serviceTableTest, EveryNameIsInExactlyItsTables)
{
    // The fixed sizes guard the loops below: a name dropped from a list would otherwise just not
    // be tested any more, and the test would still pass.
    EXPECT_EQ(uxNames.size(), 43);
    EXPECT_EQ(immediateNames.size(), 45);
    EXPECT_EQ(modalNames.size(), 19);
    for (const QString& n : uxNames) {
        const s3String name(n);
        EXPECT_TRUE(s3SoServiceIsUX(name)) << n.toStdString();
        EXPECT_FALSE(s3SoServiceIsPC(name) || s3SoServiceIsModalPC(name)) << n.toStdString();
        // For this group the three function lookups give null, so a caller must ask
        // s3SoServiceIsUX about such a name and not look for a function.
        EXPECT_EQ(serviceFunc_immediate(name), nullptr);
        EXPECT_EQ(serviceFunc_recv(name), nullptr);
        EXPECT_EQ(serviceFunc_send(name), nullptr);
    }
    for (const QString& n : immediateNames) {
        const s3String name(n);
        EXPECT_NE(serviceFunc_immediate(name), nullptr) << n.toStdString();
        EXPECT_EQ(serviceFunc_recv(name), nullptr);
        EXPECT_EQ(serviceFunc_send(name), nullptr);
        EXPECT_FALSE(s3SoServiceIsUX(name) || s3SoServiceIsModalPC(name));
    }
    for (const QString& n : modalNames) {
        const s3String name(n);
        EXPECT_NE(serviceFunc_recv(name), nullptr) << n.toStdString();
        EXPECT_NE(serviceFunc_send(name), nullptr) << n.toStdString();
        EXPECT_EQ(serviceFunc_immediate(name), nullptr);
        // One expectation covers both outcomes: the right side is true for "showScreen" and false
        // for "pause".
        EXPECT_EQ(s3SoServiceIsModalPC(name), n != "pause") << n.toStdString();
    }
}

TEST(serviceTableTest, OtherNamesAreInNoTable)
{
    // Several of these are near misses of real names: "showscreen" and "maskeinit" differ in case,
    // "showScreen " has a trailing blank and "pause_" one character too many. They must miss, so
    // the lookups have to compare whole names, without trimming or folding case.
    for (const char* n : {"socket_connect", "socket_close", "", "showscreen", "ShowScreen",
                          "maskeinit", "showScreen ", "pause_"}) {
        const s3String name(QString::fromLatin1(n));
        EXPECT_FALSE(s3SoServiceIsUX(name)) << n;
        EXPECT_FALSE(s3SoServiceIsModalPC(name)) << n;
        EXPECT_FALSE(s3SoServiceIsPC(name)) << n;
        EXPECT_EQ(serviceFunc_immediate(name), nullptr) << n;
        EXPECT_EQ(serviceFunc_recv(name), nullptr) << n;
        EXPECT_EQ(serviceFunc_send(name), nullptr) << n;
    }
}

TEST(serviceTableTest, UpgradedNamesInOrderAndACopy)
{
    QList<s3String> names = s3SoUpgradedServiceNamesPC();
    // ASSERT ends the test on a wrong size, because the index 1 below would lie outside a shorter
    // list. The names are compared by position, so their order is part of what callers may rely
    // on.
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0], "setScreenField_v2");
    EXPECT_EQ(names[1], "htmlEditorDialog");
    // The list belongs to the caller: after it is emptied, the next call still gives both names.
    names.clear();
    EXPECT_EQ(s3SoUpgradedServiceNamesPC().size(), 2);
}

TEST(serviceTableTest, ServicesWithSecretsKeepTheirBytesOutOfThePacketTrace)
{
    // Collecting into a set makes the comparison independent of the order in which the names come.
    // It is exact in both directions, so a service that becomes secret, or stops being so, needs a
    // change here too.
    QSet<QString> names;
    for (const s3String& n : s3ServiceSecretNames())
        names.insert(n);
    EXPECT_EQ(names, (QSet<QString>{"anwendungInit", "anwendungInit_v4", "getOneTimePasswd",
                                    "readString", "starteProgramm", "starteProgrammWarten",
                                    "shellOpen"}));
    s3ServiceEndpoint ep;
    // The stub runs first, so the answers below are those of a program that has already packed a
    // service message. anwendungFinish is also the counterexample: it is not in the set above and
    // must be reported as not secret.
    CLIENT_SEND_anwendungFinish(&ep);
    EXPECT_TRUE(pak_isSecretService(s3String("anwendungInit_v4")));
    EXPECT_TRUE(pak_isSecretService(s3String("readString")));
    EXPECT_FALSE(pak_isSecretService(s3String("anwendungFinish")));
}

TEST(serviceTableTest, TracesAreLabelledToTheLongestFieldNameOfEachHalf)
{
    // Request and answer are labelled separately, so their widths may differ widely, as 17 and 41
    // do for anwendungInit. requestScreenUpdate has a plain 0 in the place of the answer width.
    struct Case
    {
        const char* service;
        int request;
        int answer;
    } const cases[] = {
        {"communicationInit", s3Request_communicationInit::nameWidth, s3Answer_communicationInit::nameWidth},
        {"anwendungInit", s3Request_anwendungInit::nameWidth, s3Answer_anwendungInit::nameWidth},
        {"anwendungInit_v4", s3Request_anwendungInit_v4::nameWidth, s3Answer_anwendungInit_v4::nameWidth},
        {"socket_connect", s3Request_socket_connect::nameWidth, s3Answer_socket_connect::nameWidth},
        {"dbObjektwahlFillTab2", s3Request_dbObjektwahlFillTab2::nameWidth, s3Answer_dbObjektwahlFillTab2::nameWidth},
        {"saveTextFile", s3Request_saveTextFile::nameWidth, s3Answer_saveTextFile::nameWidth},
        {"getUserFile", s3Request_getUserFile::nameWidth, s3Answer_getUserFile::nameWidth},
        {"showScreen", s3Request_showScreen::nameWidth, s3Answer_showScreen::nameWidth},
        {"requestScreenUpdate", s3Request_requestScreenUpdate::nameWidth, 0},
        {"readString", s3Request_readString::nameWidth, s3Answer_readString::nameWidth},
        {"listboxDialog", s3Request_listboxDialog::nameWidth, s3Answer_listboxDialog::nameWidth},
        {"textEditorDialog", s3Request_textEditorDialog::nameWidth, s3Answer_textEditorDialog::nameWidth},
        {"lg_lineout", s3Request_lg_lineout::nameWidth, s3Answer_lg_lineout::nameWidth},
        {"progress_makeWin", s3Request_progress_makeWin::nameWidth, s3Answer_progress_makeWin::nameWidth},
    };
    // The pairs match the cases by position, not by name: the third, {22, 41}, belongs to
    // anwendungInit_v4. A new case needs its pair at the same index, since the loop takes its
    // bound from cases alone.
    const int expected[][2] = {{26, 14}, {17, 41}, {22, 41}, {16, 12}, {19, 16}, {31, 2}, {18, 21}, {15, 2}, {16, 0}, {17, 7}, {14, 12}, {23, 6}, {12, 16}, {10, 18}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_EQ(cases[i].request, expected[i][0]) << cases[i].service;
        EXPECT_EQ(cases[i].answer, expected[i][1]) << cases[i].service;
    }
}

TEST(serviceTableTest, FieldCountsOfTheLongServices)
{
    // Versions of a service are counted apart, because a _v2 need not have the same fields: the
    // answer of dbMaskeInfo grows from 14 to 15, while that of maskeButton stays at 25.
    EXPECT_EQ(s3Request_anwendungInit::fieldCount, 25);
    EXPECT_EQ(s3Answer_anwendungInit::fieldCount, 48);
    EXPECT_EQ(s3Request_anwendungInit_v4::fieldCount, 27);
    EXPECT_EQ(s3Answer_anwendungInit_v4::fieldCount, 38);
    EXPECT_EQ(s3Answer_maskeSatzbearbeiten::fieldCount, 22);
    EXPECT_EQ(s3Answer_maskeSatzbeenden::fieldCount, 22);
    EXPECT_EQ(s3Answer_maskeButton::fieldCount, 25);
    EXPECT_EQ(s3Answer_maskeButton_v2::fieldCount, 25);
    EXPECT_EQ(s3Answer_maskeFeldedit_v2::fieldCount, 24);
    EXPECT_EQ(s3Answer_maskeWerteSetzen::fieldCount, 13);
    EXPECT_EQ(s3Answer_dbMaskeInfo::fieldCount, 14);
    EXPECT_EQ(s3Answer_dbMaskeInfo_v2::fieldCount, 15);
    EXPECT_EQ(s3Answer_maskeMarkTableRows::fieldCount, 9);
    EXPECT_EQ(s3Answer_maskeMarkTableRows_v2::fieldCount, 10);
    EXPECT_EQ(s3Request_maskeSortTable::fieldCount, 10);
    EXPECT_EQ(s3Request_maskeSortObjektwahl::fieldCount, 10);
    EXPECT_EQ(s3Answer_dbObjektwahlFillTab2::fieldCount, 11);
    // showScreen is a modal service, so unlike the others in this test it has no entry in the
    // table of the next one.
    EXPECT_EQ(s3Request_showScreen::fieldCount, 12);
}

TEST(serviceTableTest, FieldCountsOfEveryClientToServerService)
{
    // Request and answer field counts as the protocol lists them.
    const QMap<QString, QPair<int, int>> expected = {
        {"communicationInit", {2, 1}}, {"anwendungInit", {25, 48}}, {"anwendungInit_v4", {27, 38}}, {"anwendungFinish", {0, 0}}, {"verweisInfo", {4, 0}}, {"readOnlyInfo", {4, 1}}, {"dbObjektInfo", {1, 0}}, {"dbMaskeInfo", {4, 14}}, {"dbMaskeInfo_v2", {4, 15}}, {"dbVartabInfo", {2, 1}}, {"zubAnAus", {5, 0}}, {"zubMode", {1, 5}}, {"zubStartDirectMode", {3, 0}}, {"zubInfo", {1, 0}}, {"komInterpret", {2, 3}}, {"verweisToKommando", {5, 1}}, {"objektwahlZeileToKommando", {3, 1}}, {"maskeToKommando", {2, 1}}, {"maskeInit", {5, 6}}, {"maskeSatzbearbeiten", {6, 22}}, {"maskeSatzbeenden", {5, 22}}, {"maskeButton", {7, 25}}, {"maskeButton_v2", {7, 25}}, {"maskeFeldedit", {10, 24}}, {"maskeFeldedit_v2", {10, 24}}, {"maskeWerteSetzen", {2, 13}}, {"maskeUpdateZeilen", {9, 4}}, {"maskeUpdateZeilen_v2", {9, 4}}, {"maskeUpdateFelder", {2, 3}}, {"maskeUpdateFelder_v2", {2, 3}}, {"maskeMarkTableRows", {5, 9}}, {"maskeMarkTableRows_v2", {5, 10}}, {"maskeSortTable", {10, 9}}, {"maskeSortObjektwahl", {10, 1}}, {"dbObjektwahlFillTab2", {4, 11}}, {"dbObjektwahlDoTab2", {3, 2}}, {"showContextHelp", {7, 0}}, {"saveTextFile", {5, 1}}, {"loadTextFile", {3, 1}}, {"getGuiResources", {0, 1}}, {"getGuiResources_v2", {1, 2}}, {"getUserFile", {3, 3}}, {"getOneTimePasswd", {0, 1}}};
    QMap<QString, QPair<int, int>> described;
#define COUNT_FIELDS(name)                            \
    described.insert(s3Service_##name::serviceName(), \
                     {s3Request_##name::fieldCount, s3Answer_##name::fieldCount});
    // The list applies COUNT_FIELDS to its services one after the other. The pasted name picks the
    // matching service, request and answer types, so zubMode adds the entry {1, 5}.
    S3_SERVICES_UX(COUNT_FIELDS)
#undef COUNT_FIELDS
    EXPECT_EQ(described.keys(), expected.keys());
    // value() gives {0, 0} for a key that is not there, which is also what anwendungFinish
    // expects. The comparison of the keys just before is what tells a missing service from one
    // without fields.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(described.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(QStringList(described.keys()).size(), 43);
    for (const QString& n : uxNames)
        EXPECT_TRUE(described.contains(n)) << n.toStdString();
}

TEST(serviceTableTest, AServingProgramCanWalkEveryServiceAndItsFieldsByName)
{
    QMap<int, int> perKind;
    QStringList names;
    // The tag carries a service type and decltype(tag)::type gets it back. The lambda is compiled
    // anew for each tag type, so kind and name are read from the type itself and need no table
    // here.
    s3ForEachService([&](auto tag) {
        using Svc = typename decltype(tag)::type;
        // operator[] starts a kind that was not met before at 0, so the count needs no setup.
        perKind[int(Svc::kind)] += 1;
        names << Svc::serviceName();
    });
    // The four kinds add up to 109 services. The two in-process ones have no list at the top, so
    // this is where their number is held.
    EXPECT_EQ(perKind.value(int(s3ServiceKind::ClientToServer)), 43);
    EXPECT_EQ(perKind.value(int(s3ServiceKind::InProcess)), 2);
    EXPECT_EQ(perKind.value(int(s3ServiceKind::Immediate)), 45);
    EXPECT_EQ(perKind.value(int(s3ServiceKind::Modal)), 19);
    // removeDuplicates() returns how many entries it took out; 0 means that no name occurs twice,
    // not even in two different kinds.
    EXPECT_EQ(names.removeDuplicates(), 0);

    // A scripted answer sets fields by name.
    s3Answer_anwendungInit answer;
    QStringList fields;
    // The lambda gets each field's name together with a reference to the field, so an assignment
    // inside it changes answer itself. The last expectation of the test depends on that.
    answer.forEachField([&](const char* name, auto& value) {
        fields << QString::fromLatin1(name);
        using T = std::decay_t<decltype(value)>;
        // This has to be if constexpr: the body is compiled for every field type, and assigning an
        // s3String to an int or a list would not compile. decay_t strips reference and const so
        // that the types can be compared.
        if constexpr (std::is_same<T, s3String>::value) {
            if (qstrcmp(name, "helpBaseURL") == 0)
                value = s3String("http://hilfe");
        }
    });
    // The indexes below reach up to 46, so the test must stop here if the list is shorter.
    // Positions count from 0, which makes 46 the last but one of 48.
    ASSERT_EQ(fields.size(), 48);
    EXPECT_EQ(fields.first(), "angemeldet");
    EXPECT_EQ(fields[11], "hilfeSpracheServer");
    EXPECT_EQ(fields[31], "dateiArbeitsgruppenKommandos1");
    EXPECT_EQ(fields[46], "helpBaseURL");
    EXPECT_EQ(fields.last(), "hasExternHelp");
    EXPECT_EQ(answer.helpBaseURL, "http://hilfe");
}
