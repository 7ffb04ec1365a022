/*
 * Checks how the record types are packed into bytes, read back and written to the trace. A
 * `vpk_put_` call writes into a PackBuffer, whose body is compared with fixed bytes or handed to a
 * second PackBuffer for the matching `vpk_get_` call. The last argument of both says whether a
 * header with the type's tag comes first, and writer and reader must agree on it. The array tests
 * also read into vectors that already hold data: storage is kept, but texts shared with another
 * holder must not change. The trace tests run `vpk_trace_` calls under a TraceCapture and compare
 * the text.
 */
#include <shared/rpapplux_s_i.h>

#include "sockettestsupport.h"
#include "../support/testsupport.h"

#include <gtest/gtest.h>

// A tag is the type's name, a dot and the number of its fields, so adding or removing a field
// changes the tag, and a reader with the other layout refuses the header. SSP7 and SSP9 share the
// name SSP and differ by that number alone.
TEST(recordTest, TagTextsAndNameColumnsFollowFromTheFieldLists)
{
    const struct
    {
        QString tag;
        int width;
        // The expected column width, not a number of fields: SSM has five fields but lists 7, the
        // length of its longest field name, isEmpty.
        int fields;
    } cases[] = {
        {SSI::tagText(), SSI::nameWidth, 18},
        {SSC::tagText(), SSC::nameWidth, 13},
        {SSP7::tagText(), SSP7::nameWidth, 20},
        {SSM::tagText(), SSM::nameWidth, 7},
        {SSF::tagText(), SSF::nameWidth, 16},
        {SSP9::tagText(), SSP9::nameWidth, 19},
        {ID::tagText(), ID::nameWidth, 10},
        {ID_2::tagText(), ID_2::nameWidth, 10},
        {IRI::tagText(), IRI::nameWidth, 4},
        {IIT::tagText(), IIT::nameWidth, 6},
        {IRIT::tagText(), IRIT::nameWidth, 6},
        {II::tagText(), II::nameWidth, 9},
        {CP::tagText(), CP::nameWidth, 4},
        {MII::tagText(), MII::nameWidth, 8},
        {MI::tagText(), MI::nameWidth, 17},
        {LBCI::tagText(), LBCI::nameWidth, 10},
        {LBII::tagText(), LBII::nameWidth, 18},
        {DOD::tagText(), DOD::nameWidth, 21},
        {DSR::tagText(), DSR::nameWidth, 10},
        {V::tagText(), V::nameWidth, 6},
    };
    // Runs parallel to `cases`, entry by entry. The loop is bounded by this list, so a type added
    // above without its tag here goes unchecked, and a tag without its case would read past the
    // array.
    const QStringList tags = {"SSI.6", "SSC.4", "SSP.7", "SSM.5", "SSF.5", "SSP.9", "ID.5",
                              "ID_2.6", "IRI.2", "IIT.2", "IRIT.3", "II.8", "CP.2", "MII.6",
                              "MI.3", "LBCI.2", "LBII.3", "DOD.3", "DSR.2", "V.3"};
    for (int i = 0; i < tags.size(); ++i) {
        EXPECT_EQ(cases[i].tag, tags[i]);
        EXPECT_EQ(cases[i].width, cases[i].fields) << tags[i].toStdString();
    }
}

TEST(recordTest, GoldenBytesOfTheExamples)
{
    // Without a header, the record is its six field values and nothing else: 00 for a zero number,
    // 30 (the character 0) for false, 00 as the length of an empty text.
    PackBuffer a;
    vpk_put_SSI(&a, SSI(), false);
    EXPECT_EQ(a.body(), fromHex("00 00 30 00 00 30"));
    PackBuffer b;
    // The header puts 06, the length 05 and the tag SSI.6 before the same six values.
    vpk_put_SSI(&b, SSI(), true);
    EXPECT_EQ(b.body(), fromHex("06 05 53 53 49 2e 36  00 00 30 00 00 30"));
    PackBuffer c;
    vpk_put_SSP7(&c, SSP7(true, true, true, true, true, true, true), false);
    EXPECT_EQ(c.body(), QByteArray("1111111"));
    PackBuffer d;
    vpk_put_CP(&d, CP(), true);
    // Records follow each other in a buffer without a separator. The -1 becomes 66 2d 31: the last
    // two bytes are the text "-1", and the lead byte grows with the text's length, so 255 further
    // down starts with 67. Small numbers such as 0 or 5 take a single byte.
    vpk_put_CP(&d, CP(-1, 0), false);
    EXPECT_EQ(d.body(), fromHex("06 04 43 50 2e 32 00 00   66 2d 31 00"));
    PackBuffer e;
    vpk_put_MI(&e, MI(), false);
    EXPECT_EQ(e.body(), fromHex("30 00 00"));
    PackBuffer f;
    // Nested records are packed without headers of their own: 01 6e is the text "n", 00 the empty
    // text, 03 the length of the key before its three bytes, and the last 00 says that no cells
    // follow.
    vpk_put_DSR(&f, DSR(DOD(s3String("n"), s3String(), QByteArray("\x01\x02\x03")), {}), false);
    EXPECT_EQ(f.body(), fromHex("01 6e 00 03 01 02 03 00"));
    PackBuffer g;
    // An array's header names the element type without its field count (II, not II.8); the number
    // of elements comes next. The elements have no headers: two IRI() are 02 and then two zero
    // bytes each.
    vpk_put_II_array(&g, {}, true);
    vpk_put_II_array(&g, {}, false);
    vpk_put_IRI_array(&g, {IRI(), IRI()}, false);
    EXPECT_EQ(g.body(), fromHex("06 02 49 49 00  00  02 00 00 00 00"));
    PackBuffer h;
    // The hash has a marker of its own, 07, where records and arrays have 06. Its entry reads 01
    // 61 for the key "a", then 01 78 for the text "x", 05 for the number and 31 for true.
    vpk_put_s3SoVariantHash(&h, {}, true);
    vpk_put_s3SoVariantHash(&h, {{s3String("a"), V(s3String("x"), 5, true)}}, false);
    EXPECT_EQ(h.body(), fromHex("07 01 56 00   01 01 61 01 78 05 31"));
    // ID_2 is an ID with one more bool; the tag texts keep them apart.
    PackBuffer i;
    vpk_put_ID(&i, ID(s3String("v"), s3String(), -1, 255, true), false);
    PackBuffer j;
    vpk_put_ID_2(&j, ID_2(s3String("v"), s3String(), -1, 255, true, false), false);
    EXPECT_EQ(j.body(), i.body() + "0");
    EXPECT_EQ(i.body(), fromHex("01 76 00 66 2d 31 67 32 35 35 31"));
}

// Packs a record with header, unpacks it into a dirty one, and compares.
template <class T, class Put, class Get>
void expectRoundTrip(const T& value, Put put, Get get)
{
    // T needs a default constructor, both comparison operators and clear(). A QVector has them as
    // a record does, so arrays go through the same check.
    PackBuffer p;
    put(&p.cursor, value, true);
    PackBuffer r(p.body());
    T back;
    EXPECT_TRUE(get(&r.cursor, &back, true)) << r.cursor.errorText.toStdString();
    // Bytes left over would mean that put and get disagree on the layout, even if the values
    // compared equal.
    EXPECT_TRUE(r.atEnd());
    EXPECT_TRUE(back == value);
    EXPECT_FALSE(back != value);
    back.clear();
    EXPECT_TRUE(back == T());
}

TEST(recordTest, EveryTypeRoundTrips)
{
    // Holds a two-byte and a three-byte UTF-8 character besides plain ones, so that a mix-up of
    // characters and bytes in a length shows.
    const s3String u(QString::fromUtf8("\xc3\xa4\xe2\x82\xac x"));
    expectRoundTrip(SSI(10001, 3, true, u, s3String("t"), true), vpk_put_SSI, vpk_get_SSI);
    expectRoundTrip(SSC(u, s3String("b"), s3String("c"), s3String("d")), vpk_put_SSC, vpk_get_SSC);
    expectRoundTrip(SSP7(true, false, true, false, true, false, true), vpk_put_SSP7, vpk_get_SSP7);
    expectRoundTrip(SSM(false, false, false, true, true), vpk_put_SSM, vpk_get_SSM);
    expectRoundTrip(SSF(true, true, false, false, true), vpk_put_SSF, vpk_get_SSF);
    expectRoundTrip(SSP9(-7, u, u, u, u, u, u, u, u), vpk_put_SSP9, vpk_get_SSP9);
    expectRoundTrip(ID_2(u, u, 0x00ff00, -2, true, true), vpk_put_ID_2, vpk_get_ID_2);
    expectRoundTrip(CP(3, 1234567), vpk_put_CP, vpk_get_CP);
    // MII is covered here inside its parent, as are DOD and ID inside DSR below.
    expectRoundTrip(MI(true, u, {MII(u, s3String("i"), s3String("c"), s3String("n"), true, false)}),
                    vpk_put_MI, vpk_get_MI);
    // The key's size is given because it begins with a zero byte: without it, QByteArray would
    // stop there and the key would be empty.
    expectRoundTrip(DSR(DOD(u, u, QByteArray("\0\xff", 2)), {ID(u, u, 1, 2, true), ID()}),
                    vpk_put_DSR, vpk_get_DSR);
    expectRoundTrip(QVector<LBII>{LBII({u, s3String()}, true, false), LBII()}, vpk_put_LBII_array,
                    vpk_get_LBII_array);
    expectRoundTrip(QVector<IRIT>{IRIT(1, 2, u)}, vpk_put_IRIT_array, vpk_get_IRIT_array);
    expectRoundTrip(QVector<IIT>{IIT(1, u)}, vpk_put_IIT_array, vpk_get_IIT_array);
    expectRoundTrip(QVector<II>{II(1, u, u, u, 10, 20, true, false)}, vpk_put_II_array,
                    vpk_get_II_array);
    expectRoundTrip(QVector<LBCI>{LBCI(u, true)}, vpk_put_LBCI_array, vpk_get_LBCI_array);
}

TEST(recordTest, SettersChainAndIdToId2CopiesTheSharedFields)
{
    ID id;
    id.setValue(s3String("v")).setTextColor(5).setReadOnly(true);
    ID_2 id2;
    // Set beforehand so that the copy's effect on the extra field can be seen: the five shared
    // fields come from `id`, and mandatory ends up false again.
    id2.setMandatory(true);
    s3IdToId2(id2, id);
    EXPECT_TRUE(id2 == ID_2(s3String("v"), s3String(), 5, 0, true, false));
}

TEST(recordTest, WrongHeadersFail)
{
    PackBuffer p;
    vpk_put_SSI(&p, SSI(), true);
    PackBuffer r(p.body());
    SSC ssc;
    // The bytes are a valid SSI.6 record, so it is the tag that makes the read fail.
    EXPECT_FALSE(vpk_get_SSC(&r, &ssc, true));
    EXPECT_TRUE(r.cursor.errorText.contains(QLatin1String("typeNameExpected=\"SSC.4\"")));

    // A five-field version where six are expected.
    PackBuffer old(fromHex("06 05 53 53 49 2e 35 00 00 30 00 00"));
    SSI ssi;
    EXPECT_FALSE(vpk_get_SSI(&old, &ssi, true));

    // The header says ID.5. The first five fields agree with those of ID_2, but the tag must match
    // exactly.
    PackBuffer id2(fromHex("06 04 49 44 2e 35"));
    ID_2 v2;
    EXPECT_FALSE(vpk_get_ID_2(&id2, &v2, true));

    // The first header has the right tag V but the marker 06 of a record instead of 07; the second
    // has the right marker but the tag of a single record, V.3.
    for (const char* hex : {"06 01 56 00", "07 03 56 2e 33 00"}) {
        PackBuffer m(fromHex(hex));
        s3SoVariantHash map;
        EXPECT_FALSE(vpk_get_s3SoVariantHash(&m, &map, true)) << hex;
    }
}

TEST(recordArrayTest, ResizesToTheCountAndBoundsIt)
{
    PackBuffer p;
    vpk_put_IRI_array(&p, {IRI(1, 1), IRI(2, 2), IRI(3, 3)}, true);
    PackBuffer r(p.body());
    // Starts with more elements than the message has, so that the read must shrink it from 5 to 3
    // and overwrite the nines.
    QVector<IRI> v(5, IRI(9, 9));
    const IRI* buffer = v.constData();
    EXPECT_TRUE(vpk_get_IRI_array(&r, &v, true));
    EXPECT_EQ(v, (QVector<IRI>{IRI(1, 1), IRI(2, 2), IRI(3, 3)}));
    EXPECT_EQ(v.constData(), buffer) << "an array read into again keeps its buffer";

    // Count 50 with room for fewer than 50 minimal records (two bytes each).
    PackBuffer big(fromHex("32") + QByteArray(99, '\0'));
    // The count is checked against the bytes left before the vector grows: 50 records need at
    // least 100 bytes, so 99 are refused and the vector stays empty, while 100 are just enough. A
    // damaged count can therefore not cause a huge allocation.
    QVector<IRI> none;
    EXPECT_FALSE(vpk_get_IRI_array(&big, &none, false));
    EXPECT_TRUE(none.isEmpty());
    PackBuffer fits(fromHex("32") + QByteArray(100, '\0'));
    EXPECT_TRUE(vpk_get_IRI_array(&fits, &none, false));
    EXPECT_EQ(none.size(), 50);
    EXPECT_EQ(none.capacity(), 50) << "a new array is sized exactly";
}

// Search rows the main thread gives back are read into again on the socket
// thread: what they held alone keeps its storage, what another holder shares
// is let go first (`dropShared`) and stays as it was; damaged rows are refused
// as ever.
TEST(recordArrayTest, RowsGivenBackAreReadIntoAgainAndLeaveSharedTextsAlone)
{
    // Builds a row with two cells. The text in brackets follows from the ident: "K1" gives "(K1)".
    // The keys are passed as literals, so they must not contain a zero byte.
    const auto row = [](const char* ident, const char* name, const char* city, const QByteArray& key) {
        return DSR(DOD(s3String(ident), s3String(QStringLiteral("(%1)").arg(ident)), key),
                   {ID(s3String(name), s3String(), -1, 0, true), ID(s3String(city), s3String(), -1, 0, false)});
    };
    const QVector<DSR> first = {row("K1", "Anna", "Berlin", "\x01\x02")};
    // One row: the ident, the text in brackets and the key, each after its length, then 02 for two
    // cells. In a cell, 00 66 2d 31 00 is the empty text, -1 and 0, and the last byte is the bool,
    // 31 for Anna and 30 for Berlin.
    const QByteArray firstBytes = fromHex("01  02 4b 31  04 28 4b 31 29  02 01 02  02"
                                          "  04 41 6e 6e 61 00 66 2d 31 00 31"
                                          "  06 42 65 72 6c 69 6e 00 66 2d 31 00 30");
    const QVector<DSR> second = {row("K2", "Bea", "Hamburg", "\x03\x04")};
    const QByteArray secondBytes = fromHex("01  02 4b 32  04 28 4b 32 29  02 03 04  02"
                                           "  03 42 65 61 00 66 2d 31 00 31"
                                           "  07 48 61 6d 62 75 72 67 00 66 2d 31 00 30");
    PackBuffer p;
    vpk_put_DSR_array(&p, first, false);
    EXPECT_EQ(p.body(), firstBytes);

    QVector<DSR> rows;
    PackBuffer r(firstBytes);
    ASSERT_TRUE(vpk_get_DSR_array(&r, &rows, false));
    EXPECT_EQ(rows, first);
    EXPECT_TRUE(r.atEnd());

    // The table keeps a copy of the name; the city and the key are the rows' own.
    const s3String held = rows.at(0).rowData().at(0).value();
    // These addresses are compared after the next read to prove that storage was reused. They are
    // taken through at() and constData(), as non-const access to a shared Qt container would
    // detach it and move the data.
    const QChar* city = rows.at(0).rowData().at(1).value().constData();
    const char* key = rows.at(0).objectData().dbKey().constData();
    const DSR* rowBlock = rows.constData();
    // Must come before the rows are read into again. The name's text has a second holder in
    // `held`, so the rows let go of it; the city and the key have none and keep their blocks.
    vpk_drop_shared(rows);
    EXPECT_EQ(held, QStringLiteral("Anna"));

    PackBuffer again(secondBytes);
    ASSERT_TRUE(vpk_get_DSR_array(&again, &rows, false));
    EXPECT_EQ(rows, second);
    EXPECT_TRUE(again.atEnd());
    EXPECT_EQ(held, QStringLiteral("Anna"));
    EXPECT_EQ(rows.constData(), rowBlock) << "the rows keep their block";
    EXPECT_EQ(rows.at(0).rowData().at(1).value().constData(), city) << "a longer text within its block's room";
    EXPECT_EQ(rows.at(0).objectData().dbKey().constData(), key) << "a key of the same length in its block";

    // Damaged rows read into the rows given back fail the cursor, and the text
    // the table holds is untouched.
    const char* damaged[] = {
        "01  02 4b 31  04 28 4b 31 29  02 01 02  02  20 41 6e 6e 61",                   // a name longer than the message
        "01  02 4b 31  04 28 4b 31 29  02 01 02  02  04 41 6e 6e 61 00 66 2d 31 00",    // ends inside a cell
        "01  02 4b 31  04 28 4b 31 29  09 01 02  02",                                   // a key longer than the message
        "01  02 4b 31  04 28 4b 31 29  02 01 02  7f",                                   // more cells than the message holds
        "01  02 4b 31  04 28 4b 31 29  02 01 02  02  04 41 6e 6e 61 00 66 2d 78 00 31", // a colour that is no number
    };
    // The damage lies mostly in the lengths: 20 announces a name of 32 characters where four
    // follow, and 7f announces 127 cells where none do.
    for (const char* hex : damaged) {
        SCOPED_TRACE(hex);
        // Fills the rows afresh, so that each case starts from the same complete data whatever the
        // failed read before it left behind.
        PackBuffer good(secondBytes);
        ASSERT_TRUE(vpk_get_DSR_array(&good, &rows, false));
        // Shares its text with the rows, as a table would. If the failing read wrote into that
        // text in place, "Bea" would change here.
        const s3String copy = rows.at(0).rowData().at(0).value();
        vpk_drop_shared(rows);
        PackBuffer bad(fromHex(hex));
        EXPECT_FALSE(vpk_get_DSR_array(&bad, &rows, false));
        EXPECT_TRUE(bad.cursor.failed);
        EXPECT_EQ(copy, QStringLiteral("Bea"));
        EXPECT_EQ(held, QStringLiteral("Anna"));
    }
    // And a good portion reads back the same after them.
    PackBuffer good(firstBytes);
    ASSERT_TRUE(vpk_get_DSR_array(&good, &rows, false));
    EXPECT_EQ(rows, first);
}

TEST(variantHashTest, UnpackingReplacesEntriesAndKeepsTheLastOfADuplicateKey)
{
    // The message announces two entries, both with the key "k": first "a", 1, false, then "b", 2,
    // true. The second wins, so the map ends with one entry, and "old" is gone because reading
    // replaces the map's content.
    PackBuffer r(fromHex("02  01 6b 01 61 01 30  01 6b 01 62 02 31"));
    s3SoVariantHash map{{s3String("old"), V()}};
    EXPECT_TRUE(vpk_get_s3SoVariantHash(&r, &map, false));
    ASSERT_EQ(map.size(), 1);
    EXPECT_TRUE(map.value(s3String("k")) == V(s3String("b"), 2, true));
}

TEST(recordTraceTest, DumpLayout)
{
    TraceCapture trace;
    // The third argument is the width to which the name is padded: "mode" is filled up to 15
    // characters before " = {". The field names below are padded to the type's own nameWidth, 7.
    vpk_trace_SSM(SSM(true, false, false, false, false), s3String("mode"), 15);
    // With an empty name, the name and the equals sign are left out and the dump starts at the
    // brace.
    vpk_trace_SSM(SSM(), s3String(), 0);
    EXPECT_EQ(trace.all(), QStringLiteral("mode            = {\n"
                                          "   isNew   = T\n"
                                          "   isCopy  = F\n"
                                          "   isShow  = F\n"
                                          "   isEdit  = F\n"
                                          "   isEmpty = F\n"
                                          "}\n"
                                          "{\n"
                                          "   isNew   = F\n"
                                          "   isCopy  = F\n"
                                          "   isShow  = F\n"
                                          "   isEdit  = F\n"
                                          "   isEmpty = F\n"
                                          "}\n"));
}

TEST(recordTraceTest, NestedArraysOnlyWithFlag105)
{
    const MI menu(true, s3String("t"), {MII()});
    {
        // With 104 alone, the record's own fields are traced, but its array is left out and the
        // separate array call prints nothing at all. The block ends this capture before the next
        // one begins with other flags.
        TraceCapture trace({104});
        vpk_trace_MI(menu, s3String("menuInfo"), 8);
        vpk_trace_IRI_array({IRI()}, s3String("updateFelder"), 12);
        EXPECT_EQ(trace.all(), QStringLiteral("menuInfo = {\n"
                                              "   valid             = T\n"
                                              "   title             = \"t\"\n"
                                              "}\n"));
    }
    TraceCapture trace({104, 105});
    // Ten elements make the index two digits wide, so "[1]" is padded to the width of "[10]".
    // Elements are numbered from 1.
    QVector<IRI> ten(10);
    vpk_trace_IRI_array(ten, s3String("f"), 1);
    vpk_trace_IRI_array({}, s3String("e"), 1);
    const QString text = trace.all();
    EXPECT_TRUE(text.startsWith(QStringLiteral("f = {\n   [1]  = {\n      row  = 0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   [10] = {\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("}\ne = {\n}\n")));
}

TEST(recordTraceTest, AccessTokenShowsOnlyWhetherItIsSet)
{
    // The token's text is replaced by T, so the trace still tells that one was set. The key, the
    // number and the flag are printed as they are.
    TraceCapture trace({105});
    vpk_trace_s3SoVariantHash({{s3String("access_token"), V(s3String("eyJsecret"), 0, false)}},
                              s3String("extraParametersIn"), 17);
    const QString text = trace.all();
    EXPECT_FALSE(text.contains(QLatin1String("eyJsecret")));
    EXPECT_EQ(text, QStringLiteral("extraParametersIn = {\n"
                                   "   size = 1\n"
                                   "   {\n"
                                   "      key   = \"access_token\"\n"
                                   "      value = {\n"
                                   "         text   = T\n"
                                   "         number = 0\n"
                                   "         flag   = F\n"
                                   "      }\n"
                                   "   }\n"
                                   "}\n"));
}
