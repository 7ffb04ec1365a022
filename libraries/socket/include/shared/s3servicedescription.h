/*
 * Lays down, in macros alone, which fields each named call between client and server carries and
 * in which order. Every name in a service list has a request list S3_REQ_ and an answer list
 * S3_ANS_ under the same name, and code that needs a struct, a packer or a trace hands its own
 * macro to them. Calls with common fields share runs or whole lists, so one edit can change the
 * wire form of several calls. Window and DDE calls pass an id from an opening answer into later
 * requests.
 */
#pragma once

// The one description of every named service between client and server.
//
// Each service has a request and an answer field list, an X-macro whose entries are
//     F(codec, name, secrecy, default)
//   codec    the value packer's name for the wire form (vpk_put_<codec> packs it, the
//            C++ type follows from it): int, bool, string, int_array, string_array,
//            dbKey, byte_array, s3SoVariantHash, a record (CP, ID, MI, SSI ...) or an
//            array of records (II_array, IRI_array, DSR_array ...)
//   name     the field name on the wire trace and of the struct member
//   secrecy  plain; secret (a password or one-time password: traced as "T"/"F");
//            token (a map whose "access_token" the map trace masks); hidden (masked
//            while the request's hideswitch field is set); hideswitch
//   default  the value an answer carries when the operation gives no result (empty:
//            the type's default)
// Every field travels with its header. The service lists below give the names, the
// direction and the kind; the message types, stubs, tables, traces and the serving
// side's codec are all derived from them (s3servicemessages.h, s3services.h).

// --- Shared runs of fields -------------------------------------------------------------

// What a record screen must fetch anew after a step.
#define S3_FIELDS_UPDATE_BLOCK(F)       \
    F(bool, updateKopfInhalt, plain, )  \
    F(bool, updateKopfSchutz, plain, )  \
    F(bool, updateTabInhalt, plain, )   \
    F(bool, updateTabSchutz, plain, )   \
    F(int_array, updateZeilen, plain, ) \
    F(IRI_array, updateFelder, plain, ) \
    F(int, updateAnzZeilen, plain, )

// Addresses one field of a screen in four entries. Seven services start with this run, counting
// the _v2 forms of dbMaskeInfo and maskeFeldedit, so a change here changes all seven requests.
// maskeButton has aktionStr between anwKontext and row, and zubAnAus and zubStartDirectMode leave
// out s3Type, so those three spell their fields out.
#define S3_FIELDS_SCREEN_ITEM(F)   \
    F(string, anwKontext, plain, ) \
    F(int, row, plain, )           \
    F(int, s3ID, plain, )          \
    F(string, s3Type, plain, )

// --- Client-to-server services ---------------------------------------------------------

#define S3_REQ_communicationInit(F) \
    F(int, maxPaketSize, plain, )   \
    F(bool, requestAvailableServicesUX, plain, )
// An entry here takes four arguments, while the record lists of s3protocolrecord.h take five, so
// the S3_RF_ macros do not fit these lists as they stand. The comma before the closing bracket is
// needed: it supplies the empty fourth argument, the default.
#define S3_ANS_communicationInit(F) F(string_array, serviceNamesUX, plain, )

// The 25 fields are shared with anwendungInit_v4, so a field added, removed or moved here changes
// both requests. The class secret on passwdnr is what reduces it to T or F in the trace; as plain,
// the trace would show its text.
#define S3_REQ_anwendungInit(F)           \
    F(bool, isOauth2, plain, )            \
    F(string, userName, plain, )          \
    F(string, passwdnr, secret, )         \
    F(string, localHostname, plain, )     \
    F(string, displayID, plain, )         \
    F(string, sessionClientName, plain, ) \
    F(string, sessionClientAddr, plain, ) \
    F(string, connectionID, plain, )      \
    F(string, mandantDirClient, plain, )  \
    F(string, tmpDirClient, plain, )      \
    F(string, guiDir, plain, )            \
    F(bool, isLocalInstall, plain, )      \
    F(string, sprachePC, plain, )         \
    F(string, spracheNamePC, plain, )     \
    F(string, ddeServerNamePC, plain, )   \
    F(string, s3Dir, plain, )             \
    F(string, winwordDir, plain, )        \
    F(string, excelDir, plain, )          \
    F(bool, start, plain, )               \
    F(bool, isWartung, plain, )           \
    F(bool, browserMitLinks, plain, )     \
    F(bool, verwToolTips, plain, )        \
    F(int_array, serverFlag, plain, )     \
    F(string, serverDatum, plain, )       \
    F(string, stdPrinter, plain, )
// Puts two fields after the 25 of anwendungInit, which keep their positions, and so reaches 27.
// upgradedServiceNamesPC is where the client announces the forms listed in
// S3_SERVICES_PC_UPGRADED. The map needs the class token because it is traced entry by entry and
// its access_token has to be masked there.
#define S3_REQ_anwendungInit_v4(F)                       \
    S3_REQ_anwendungInit(F)                              \
        F(string_array, upgradedServiceNamesPC, plain, ) \
            F(s3SoVariantHash, extraParametersIn, token, )

// First 11 fields of both logon answers. With no result angemeldet takes the bool default false,
// so a failed operation reads as not logged on. passnr is secret here just as passwdnr is in the
// request.
#define S3_ANW_ANS_HEAD(F)                        \
    F(bool, angemeldet, plain, )                  \
    F(string, errMsg, plain, )                    \
    F(string, mandantName, plain, )               \
    F(string, mandantID, plain, )                 \
    F(string, benutzerZeichen, plain, )           \
    F(int, aufruferNummer, plain, )               \
    F(string, passnr, secret, )                   \
    F(string, businessAppServerLoginUrl, plain, ) \
    F(bool, showStartPage, plain, )               \
    F(string, startPageURL, plain, )              \
    F(string, spracheServer, plain, )
// The 19 fields in the middle of both logon answers. They form a run of their own because
// anwendungInit has hilfeSpracheServer in front of them and anwendungInit_v4 does not. The
// permission switches among them default to false, so an answer without a result grants none of
// them.
#define S3_ANW_ANS_MIDDLE(F)                                    \
    F(string, ddeServerNameServer, plain, )                     \
    F(string, serverVersion, plain, )                           \
    F(string, serverSysInfo, plain, )                           \
    F(bool, commandZUBAllowed, plain, )                         \
    F(bool, commandViewTableOfVariablesAllowed, plain, )        \
    F(bool, commandViewInfosystemAllowed, plain, )              \
    F(bool, commandViewBarTemplateAllowed, plain, )             \
    F(bool, commandViewReferenceRepresentationAllowed, plain, ) \
    F(bool, tazUseComboBox, plain, )                            \
    F(bool, verweisAuswahlButton, plain, )                      \
    F(bool, showChartsAsBusinessApp, plain, )                   \
    F(int, editZLge, plain, )                                   \
    F(bool, darfExpertenModus, plain, )                         \
    F(bool, darfFileInsertKommandos, plain, )                   \
    F(bool, darfFileSaveKommandos, plain, )                     \
    F(bool, darfEditArbeitsgruppenKommandos, plain, )           \
    F(bool, zeigeStandardKommandos, plain, )                    \
    F(bool, zeigeProzesseKommandos, plain, )                    \
    F(bool, zeigeBenutzerKommandos, plain, )
// Five closing fields common to both logon answers; each answer adds its own last fields after
// them. They are split from the middle run because the workgroup command files come between the
// two, as ten strings in one form and as one array in the other.
#define S3_ANW_ANS_TAIL(F)              \
    F(bool, useStdBrowser, plain, )     \
    F(string, browserProgFile, plain, ) \
    F(bool, chineseDouble, plain, )     \
    F(bool, kontrolle, plain, )         \
    F(bool, numberCharAllowed, plain, )
// Adds up to 48 fields: 11 from the head, hilfeSpracheServer, 19 from the middle, ten numbered
// file names, five from the tail and two more. The ten names are separate fields, so all ten
// travel even when just one is filled.
#define S3_ANS_anwendungInit(F)                        \
    S3_ANW_ANS_HEAD(F)                                 \
    F(string, hilfeSpracheServer, plain, )             \
    S3_ANW_ANS_MIDDLE(F)                               \
    F(string, dateiArbeitsgruppenKommandos1, plain, )  \
    F(string, dateiArbeitsgruppenKommandos2, plain, )  \
    F(string, dateiArbeitsgruppenKommandos3, plain, )  \
    F(string, dateiArbeitsgruppenKommandos4, plain, )  \
    F(string, dateiArbeitsgruppenKommandos5, plain, )  \
    F(string, dateiArbeitsgruppenKommandos6, plain, )  \
    F(string, dateiArbeitsgruppenKommandos7, plain, )  \
    F(string, dateiArbeitsgruppenKommandos8, plain, )  \
    F(string, dateiArbeitsgruppenKommandos9, plain, )  \
    F(string, dateiArbeitsgruppenKommandos10, plain, ) \
    S3_ANW_ANS_TAIL(F)                                 \
    F(string, helpBaseURL, plain, )                    \
    F(bool, hasExternHelp, plain, )
// Comes to 38 fields: 11, 19, one array, five, hasExternHelp and the map. It differs from
// anwendungInit from field 12 on, where that one has hilfeSpracheServer and this one
// ddeServerNameServer. Both are strings, so an answer has to be read with the list of the service
// that was called.
#define S3_ANS_anwendungInit_v4(F)                         \
    S3_ANW_ANS_HEAD(F)                                     \
    S3_ANW_ANS_MIDDLE(F)                                   \
    F(string_array, dateiArbeitsgruppenKommandos, plain, ) \
    S3_ANW_ANS_TAIL(F)                                     \
    F(bool, hasExternHelp, plain, )                        \
    F(s3SoVariantHash, extraParametersOut, plain, )

// An empty list expands to nothing, so the message has no fields. The macro must exist all the
// same, because every name in a service list needs both a request and an answer list.
#define S3_REQ_anwendungFinish(F)
#define S3_ANS_anwendungFinish(F)

#define S3_REQ_verweisInfo(F) S3_FIELDS_SCREEN_ITEM(F)
// No fields come back, yet the answer itself still matters: s3CallNesting closes a call only when
// an answer with its name arrives. Without it this call would stay innermost, and the answer to an
// outer call would count as out of turn.
#define S3_ANS_verweisInfo(F)
#define S3_REQ_readOnlyInfo(F) S3_FIELDS_SCREEN_ITEM(F)
#define S3_ANS_readOnlyInfo(F) F(string, infoText, plain, )
#define S3_REQ_dbObjektInfo(F) F(string, anwKontext, plain, )
#define S3_ANS_dbObjektInfo(F)
#define S3_REQ_dbMaskeInfo(F) S3_FIELDS_SCREEN_ITEM(F)
// These 14 fields are also the beginning of the dbMaskeInfo_v2 answer. A field appended here would
// move isMandatory there from place 15 to 16, so an addition meant for one form does not belong in
// this list.
#define S3_ANS_dbMaskeInfo(F)            \
    F(string, aktionStr, plain, )        \
    F(string, vtPuffer, plain, )         \
    F(string, vtKopf, plain, )           \
    F(string, vtTab, plain, )            \
    F(string, refKopfStr, plain, )       \
    F(string, refZeileStr, plain, )      \
    F(string, nameHaupteintrag, plain, ) \
    F(int, laenge, plain, )              \
    F(string, feldArt, plain, )          \
    F(string, bezugsArt, plain, )        \
    F(string, bedeutung, plain, )        \
    F(string, vtSchutz, plain, )         \
    F(string, klassenname, plain, )      \
    F(bool, isSkip, plain, )
#define S3_REQ_dbMaskeInfo_v2(F) S3_REQ_dbMaskeInfo(F)
// Appends isMandatory as field 15 under a service name of its own, which leaves the 14-field
// answer of dbMaskeInfo as it is. The request is the same list under a second name, so the two
// forms differ in the answer alone.
#define S3_ANS_dbMaskeInfo_v2(F) S3_ANS_dbMaskeInfo(F) F(bool, isMandatory, plain, )
#define S3_REQ_dbVartabInfo(F)     \
    F(string, anwKontext, plain, ) \
    F(int, row, plain, )
#define S3_ANS_dbVartabInfo(F) F(string, vtZeile, plain, )

#define S3_REQ_zubAnAus(F)         \
    F(string, anwKontext, plain, ) \
    F(int, row, plain, )           \
    F(int, s3ID, plain, )          \
    F(string, evart, plain, )      \
    F(bool, doAn, plain, )
#define S3_ANS_zubAnAus(F)
#define S3_REQ_zubMode(F) F(string, mode, plain, )
// Five independent switches come back whatever mode was asked for. With no result they are all
// false, which the caller cannot tell from an answer in which every switch is off, as there is no
// ok field.
#define S3_ANS_zubMode(F)               \
    F(bool, zubEventTrace, plain, )     \
    F(bool, zubTrace, plain, )          \
    F(bool, selectionProtocol, plain, ) \
    F(bool, zubDebug, plain, )          \
    F(bool, zubDisabled, plain, )
#define S3_REQ_zubStartDirectMode(F) \
    F(string, anwKontext, plain, )   \
    F(int, row, plain, )             \
    F(int, s3ID, plain, )
#define S3_ANS_zubStartDirectMode(F)
#define S3_REQ_zubInfo(F) F(string, anwKontext, plain, )
#define S3_ANS_zubInfo(F)

#define S3_REQ_komInterpret(F)   \
    F(string, kommando, plain, ) \
    F(bool, warten, plain, )
// Success, number and text travel separately. With no result ok is false while fnr is 0 and errStr
// empty, so a caller has to test ok and cannot conclude success from a zero number or a missing
// text.
#define S3_ANS_komInterpret(F) \
    F(bool, ok, plain, )       \
    F(int, fnr, plain, )       \
    F(string, errStr, plain, )
// Appends aktionStr after the four shared fields, which gives five. In maskeButton the same name
// stands second, before row, so the two requests cannot share one list although their fields
// overlap.
#define S3_REQ_verweisToKommando(F) S3_FIELDS_SCREEN_ITEM(F) F(string, aktionStr, plain, )
#define S3_ANS_verweisToKommando(F) F(string, komString, plain, )
// The row is named by its key and not by a row number, as in dbObjektwahlDoTab2. zeilenSchluessel
// needs the codec dbKey; string would give the field another member type and another packer.
#define S3_REQ_objektwahlZeileToKommando(F) \
    F(string, anwKontext, plain, )          \
    F(dbKey, zeilenSchluessel, plain, )     \
    F(string, aktionStr, plain, )
#define S3_ANS_objektwahlZeileToKommando(F) F(string, komString, plain, )
#define S3_REQ_maskeToKommando(F)  \
    F(string, anwKontext, plain, ) \
    F(bool, mitParameter, plain, )
#define S3_ANS_maskeToKommando(F) F(string, komString, plain, )

#define S3_REQ_maskeInit(F)        \
    F(string, anwKontext, plain, ) \
    F(int, eventModelId, plain, )  \
    F(int, maskPrio, plain, )      \
    F(bool, hasTree, plain, )      \
    F(int_array, mussFelderS3IDs, plain, )
// nextCursorPos is a whole CP record inside the answer, packed by the functions of that record
// type. A field added to CP would therefore change this answer and every other list that carries a
// CP, without an edit in this file.
#define S3_ANS_maskeInit(F)            \
    F(bool, append, plain, )           \
    F(string, uebNeu, plain, )         \
    F(CP, nextCursorPos, plain, )      \
    F(bool, sortErlaubt, plain, )      \
    F(bool, hatKommandoMaske, plain, ) \
    F(bool, hatKommandoMaskeParameter, plain, )

#define S3_REQ_maskeSatzbearbeiten(F) \
    F(string, anwKontext, plain, )    \
    F(string, aktionStr, plain, )     \
    F(string, objIdent, plain, )      \
    F(string, posStr, plain, )        \
    F(CP, cursorPos, plain, )         \
    F(int, maskNr, plain, )
// Four fields opening both maskeSatz answers. Head and mode are separate runs because
// maskeSatzbearbeiten puts noAendKopf and noAendTab between them, while maskeSatzbeenden goes
// straight from one to the other.
#define S3_SATZ_ANS_HEAD(F)      \
    F(bool, posteditOk, plain, ) \
    F(bool, holenOk, plain, )    \
    F(bool, schliessen, plain, ) \
    F(int, neuMaskNr, plain, )
// Sixteen fields: six on the state of the record, seven from the update block, then the cursor and
// two strings on the last object. Both maskeSatz answers include it, so they report what to fetch
// anew in the same way.
#define S3_SATZ_ANS_MODE(F)                              \
    F(string, uebZusatz, plain, )                        \
    F(bool, isNeu, plain, )                              \
    F(bool, isKopie, plain, )                            \
    F(bool, isZeig, plain, )                             \
    F(bool, isAend, plain, )                             \
    F(string, maskKontextZUB, plain, )                   \
    S3_FIELDS_UPDATE_BLOCK(F)                            \
    F(CP, nextCursorPos, plain, )                        \
    F(string, lastObjectExternalRepresentation, plain, ) \
    F(string, lastObjectReference, plain, )
// Makes 22 fields, 4 + 2 + 16. The answer of maskeSatzbeenden also has 22, as 4 + 16 + 2, but with
// two strings at the end in place of two bools at places 5 and 6. Equal counts do not make the two
// interchangeable.
#define S3_ANS_maskeSatzbearbeiten(F) \
    S3_SATZ_ANS_HEAD(F)               \
    F(bool, noAendKopf, plain, )      \
    F(bool, noAendTab, plain, )       \
    S3_SATZ_ANS_MODE(F)
#define S3_REQ_maskeSatzbeenden(F)     \
    F(string, anwKontext, plain, )     \
    F(int, endeButtonZnr, plain, )     \
    F(string, endeButtonName, plain, ) \
    F(CP, cursorPos, plain, )          \
    F(int, maskNr, plain, )
#define S3_ANS_maskeSatzbeenden(F)          \
    S3_SATZ_ANS_HEAD(F)                     \
    S3_SATZ_ANS_MODE(F)                     \
    F(string, nextObjectReference, plain, ) \
    F(string, nextScreenAction, plain, )

// Here readOnlyInScreenDescription travels with the request, as it does in maskeFeldedit, so the
// serving side learns how the client's screen description marks the field and need not derive it.
// cursorPos is a nested CP record.
#define S3_REQ_maskeButton(F)                     \
    F(string, anwKontext, plain, )                \
    F(string, aktionStr, plain, )                 \
    F(int, row, plain, )                          \
    F(int, s3ID, plain, )                         \
    F(string, s3Type, plain, )                    \
    F(bool, readOnlyInScreenDescription, plain, ) \
    F(CP, cursorPos, plain, )
// INHALT is the codec of inhaltNeu, so one list serves two wire forms: S3_BUTTON_ANS_HEAD(F, ID_2)
// yields F(ID_2, inhaltNeu, plain, ) as its fifth entry and leaves the other six alone. The
// argument must be a codec name, as it is handed on to F in that position.
#define S3_BUTTON_ANS_HEAD(F, INHALT) \
    F(bool, ok, plain, )              \
    F(int, rowOut, plain, )           \
    F(int, s3IDOut, plain, )          \
    F(string, s3TypeOut, plain, )     \
    F(INHALT, inhaltNeu, plain, )     \
    F(int, endeButtonZnr, plain, )    \
    F(string, endeButtonName, plain, )
// Sixteen fields that describe a follow-up screen: four description strings, two item arrays, two
// single fields, the seven of the update block and the cursor. The description has four fixed
// parts, and showScreen likewise has dynamicScreen1 to dynamicScreen4.
#define S3_BUTTON_ANS_DESCRIPTION(F)       \
    F(string, screenDescription1, plain, ) \
    F(string, screenDescription2, plain, ) \
    F(string, screenDescription3, plain, ) \
    F(string, screenDescription4, plain, ) \
    F(II_array, itemInfosKopf, plain, )    \
    F(II_array, itemInfosTab, plain, )     \
    F(bool, englvar, plain, )              \
    F(string, maskKontextZUB, plain, )     \
    S3_FIELDS_UPDATE_BLOCK(F)              \
    F(CP, nextCursorPos, plain, )
// Gives 25 fields, 7 + 16 + 2. screenID and menuInfo stand here and not in the description run,
// because the maskeFeldedit answers use that run as well and do not carry these two.
#define S3_BUTTON_ANS(F, INHALT)  \
    S3_BUTTON_ANS_HEAD(F, INHALT) \
    S3_BUTTON_ANS_DESCRIPTION(F)  \
    F(string, screenID, plain, )  \
    F(MI, menuInfo, plain, )
#define S3_ANS_maskeButton(F) S3_BUTTON_ANS(F, ID)
#define S3_REQ_maskeButton_v2(F) S3_REQ_maskeButton(F)
// Same 25 names in the same order as maskeButton; just inhaltNeu changes from ID to ID_2. An edit
// to S3_BUTTON_ANS reaches both forms, so a field meant for one of them has to be added in its own
// S3_ANS_ macro.
#define S3_ANS_maskeButton_v2(F) S3_BUTTON_ANS(F, ID_2)

// Ten fields, the four of the screen item and six more. auswahlDialog and popupMenu are separate
// bools, so the wire form itself does not rule out that both are set.
#define S3_REQ_maskeFeldedit(F)                   \
    S3_FIELDS_SCREEN_ITEM(F)                      \
    F(string, inhalt, plain, )                    \
    F(bool, readOnlyInScreenDescription, plain, ) \
    F(bool, auswahlDialog, plain, )               \
    F(bool, popupMenu, plain, )                   \
    F(string, fulltextSearchContext, plain, )     \
    F(string, fulltextSearchScreenId, plain, )
// Places searchUrl as field 8, between head and description, which gives 7 + 1 + 16 = 24 fields.
// From field 8 on it no longer matches the maskeButton answer, although both are built from the
// same two runs.
#define S3_FELDEDIT_ANS(F, INHALT) \
    S3_BUTTON_ANS_HEAD(F, INHALT)  \
    F(string, searchUrl, plain, )  \
    S3_BUTTON_ANS_DESCRIPTION(F)
#define S3_ANS_maskeFeldedit(F) S3_FELDEDIT_ANS(F, ID)
#define S3_REQ_maskeFeldedit_v2(F) S3_REQ_maskeFeldedit(F)
#define S3_ANS_maskeFeldedit_v2(F) S3_FELDEDIT_ANS(F, ID_2)

#define S3_REQ_maskeWerteSetzen(F) \
    F(string, anwKontext, plain, ) \
    F(string, anwParam, plain, )
// Carries the update block but no item arrays and no screen description, unlike the button
// answers. Its 13 fields are five of its own, the seven shared ones and the cursor.
#define S3_ANS_maskeWerteSetzen(F)     \
    F(bool, ok, plain, )               \
    F(bool, setForground, plain, )     \
    F(int, endeButtonZnr, plain, )     \
    F(string, endeButtonName, plain, ) \
    F(string, maskKontextZUB, plain, ) \
    S3_FIELDS_UPDATE_BLOCK(F)          \
    F(CP, nextCursorPos, plain, )

// Items and rows travel as two separate arrays, updateS3Items and updateZeilen, so a request names
// its items once and not once per row. doInhalt and doSchutz are separate switches, matching the
// separate Inhalt and Schutz flags of the update block.
#define S3_REQ_maskeUpdateZeilen(F)        \
    F(string, anwKontext, plain, )         \
    F(int, updateAktZeile, plain, )        \
    F(IIT_array, updateS3Items, plain, )   \
    F(bool, doInhalt, plain, )             \
    F(bool, doSchutz, plain, )             \
    F(int_array, updateZeilen, plain, )    \
    F(bool, isNextTableRow, plain, )       \
    F(bool, doTableComboBoxItems, plain, ) \
    F(string_array, tableColumnItemNames, plain, )
// These two strings open all four update answers, those of maskeUpdateZeilen and maskeUpdateFelder
// and of their _v2 forms, so the array of contents is the third field in each.
#define S3_UPDATE_ANS_OBJECT(F)                      \
    F(string, objectExternalRepresentation, plain, ) \
    F(string, objectReference, plain, )
#define S3_ANS_maskeUpdateZeilen(F)   \
    S3_UPDATE_ANS_OBJECT(F)           \
    F(ID_array, alleInhalte, plain, ) \
    F(string_array, tableColumnMeanings, plain, )
#define S3_REQ_maskeUpdateZeilen_v2(F) S3_REQ_maskeUpdateZeilen(F)
// Repeats the list of maskeUpdateZeilen with ID_2_array for ID_array, since the codec is not a
// parameter here as it is in the button answers. A field added to one of the two lists has to be
// added to the other by hand if both should have it.
#define S3_ANS_maskeUpdateZeilen_v2(F)  \
    S3_UPDATE_ANS_OBJECT(F)             \
    F(ID_2_array, alleInhalte, plain, ) \
    F(string_array, tableColumnMeanings, plain, )
// Each IRIT element brings its own row, s3ID and s3Type, so one request can name single fields on
// different rows. maskeUpdateZeilen cannot do that, because its row numbers are not tied to single
// items.
#define S3_REQ_maskeUpdateFelder(F) \
    F(string, anwKontext, plain, )  \
    F(IRIT_array, updateRowS3Items, plain, )
#define S3_ANS_maskeUpdateFelder(F) S3_UPDATE_ANS_OBJECT(F) F(ID_array, alleInhalte, plain, )
#define S3_REQ_maskeUpdateFelder_v2(F) S3_REQ_maskeUpdateFelder(F)
#define S3_ANS_maskeUpdateFelder_v2(F) S3_UPDATE_ANS_OBJECT(F) F(ID_2_array, alleInhalte, plain, )

#define S3_REQ_maskeMarkTableRows(F) \
    F(string, anwKontext, plain, )   \
    F(int, rowStart, plain, )        \
    F(int, rowEnd, plain, )          \
    F(bool, doSet, plain, )          \
    F(bool, removeOldMarks, plain, )
// Nine fields, two of its own and the seven of the update block. Marked rows come back as a list
// of numbers, so the result can differ from the plain range rowStart to rowEnd in the request.
#define S3_ANS_maskeMarkTableRows(F)      \
    F(int_array, markRowNumbers, plain, ) \
    F(int, rowErr, plain, )               \
    S3_FIELDS_UPDATE_BLOCK(F)
#define S3_REQ_maskeMarkTableRows_v2(F) S3_REQ_maskeMarkTableRows(F)
// Adds a map as field 10 behind the complete list of maskeMarkTableRows, so a field appended to
// that list would also move this one back by a place.
#define S3_ANS_maskeMarkTableRows_v2(F) \
    S3_ANS_maskeMarkTableRows(F) F(s3SoVariantHash, extraParametersOut, plain, )

// Pastes n onto the names: S3_SORT_KEY(F, 1) yields s3ID_col1, s3Type_col1 and sortAsc1. The
// number must be written as a literal digit, because ## pastes its argument unexpanded, and each
// number may occur once per list or the struct would get the same member twice.
#define S3_SORT_KEY(F, n)             \
    F(int, s3ID_col##n, plain, )      \
    F(string, s3Type_col##n, plain, ) \
    F(bool, sortAsc##n, plain, )
// Ten fields: the context and three keys of three fields each. All three keys travel in every
// request, so a sort by fewer columns has to be told from the values in the unused ones.
#define S3_REQ_maskeSortTable(F)   \
    F(string, anwKontext, plain, ) \
    S3_SORT_KEY(F, 1)              \
    S3_SORT_KEY(F, 2)              \
    S3_SORT_KEY(F, 3)
#define S3_ANS_maskeSortTable(F) \
    F(bool, ok, plain, )         \
    S3_FIELDS_UPDATE_BLOCK(F)    \
    F(CP, nextCursorPos, plain, )
// Differs from S3_SORT_KEY in that the column is one number and its cell texts travel along.
// S3_SORT_COLUMN(F, 2) yields sortCol2, sortValues2 and sortAsc2, with the values as a string
// array.
#define S3_SORT_COLUMN(F, n)                \
    F(int, sortCol##n, plain, )             \
    F(string_array, sortValues##n, plain, ) \
    F(bool, sortAsc##n, plain, )
#define S3_REQ_maskeSortObjektwahl(F) \
    F(string, anwKontext, plain, )    \
    S3_SORT_COLUMN(F, 1)              \
    S3_SORT_COLUMN(F, 2)              \
    S3_SORT_COLUMN(F, 3)
// The answer is a list of row numbers and not the sorted texts, and it has no ok field. With no
// result the array is empty, which a caller has to tell apart from a new order.
#define S3_ANS_maskeSortObjektwahl(F) F(int_array, newRowNumbers, plain, )

// Position and amount are part of each request: first, the key schlZeileVorher and
// maxAnzZeilenInhalte. The answer returns its rows with nochWasDa beside them, so the caller need
// not judge from the number of rows whether to ask again.
#define S3_REQ_dbObjektwahlFillTab2(F) \
    F(string, anwKontext, plain, )     \
    F(bool, first, plain, )            \
    F(dbKey, schlZeileVorher, plain, ) \
    F(int, maxAnzZeilenInhalte, plain, )
// searchResults has the same DSR_array form as in dbObjektwahlAddSearchResults, the call in the
// other direction, so rows look alike by either way. With no result nochWasDa is false, and a loop
// that runs on it ends.
#define S3_ANS_dbObjektwahlFillTab2(F)   \
    F(DSR_array, searchResults, plain, ) \
    F(bool, nochWasDa, plain, )          \
    F(int, fnr, plain, )                 \
    S3_FIELDS_UPDATE_BLOCK(F)            \
    F(CP, nextCursorPos, plain, )
#define S3_REQ_dbObjektwahlDoTab2(F) \
    F(string, anwKontext, plain, )   \
    F(bool, noZeile, plain, )        \
    F(dbKey, zeilenSchluessel, plain, )
#define S3_ANS_dbObjektwahlDoTab2(F) \
    F(bool, ok, plain, )             \
    F(int, fnr, plain, )
#define S3_REQ_showContextHelp(F)  \
    F(string, anwKontext, plain, ) \
    F(string, type, plain, )       \
    F(string, mask, plain, )       \
    F(string, obj, plain, )        \
    F(string, stdHelp, plain, )    \
    F(string, customHelp, plain, ) \
    F(bool, showExternHelp, plain, )
#define S3_ANS_showContextHelp(F)
#define S3_REQ_saveTextFile(F)                        \
    F(string, clientFileName, plain, )                \
    F(string, serverFileName, plain, )                \
    F(bool, checkAndNormalizeServerFileName, plain, ) \
    F(bool, force, plain, )                           \
    F(bool, translate, plain, )
#define S3_ANS_saveTextFile(F) F(bool, ok, plain, )
#define S3_REQ_loadTextFile(F)         \
    F(string, clientFileName, plain, ) \
    F(string, serverFileName, plain, ) \
    F(bool, checkAndNormalizeServerFileName, plain, )
#define S3_ANS_loadTextFile(F) F(bool, ok, plain, )
#define S3_REQ_getGuiResources(F)
#define S3_ANS_getGuiResources(F) F(bool, ok, plain, )
#define S3_REQ_getGuiResources_v2(F) F(s3SoVariantHash, extraParametersIn, plain, )
// The request and the answer each hold a map, so a further parameter can travel without a change
// to the field list. The getGuiResources form has an empty request and just ok in its answer.
#define S3_ANS_getGuiResources_v2(F) \
    F(bool, ok, plain, )             \
    F(s3SoVariantHash, extraParametersOut, plain, )
#define S3_REQ_getUserFile(F)              \
    F(string, userFileIdentifier, plain, ) \
    F(string, context, plain, )            \
    F(bool, readOnly, plain, )
#define S3_ANS_getUserFile(F)                 \
    F(bool, ok, plain, )                      \
    F(string, userFileIdentifierOut, plain, ) \
    F(string, contextOut, plain, )
#define S3_REQ_getOneTimePasswd(F)
// The class secret is needed in this answer too, since answers are traced as requests are; the
// trace then shows whether a password came back and not its text.
#define S3_ANS_getOneTimePasswd(F) F(string, einmalPasswd, secret, )

// The connection set-up exchanges communicationInit itself: it has stubs, no wrappers.
#define S3_SERVICES_UX_SETUP(S) S(communicationInit)

// Client-to-server services called by the controllers, in name-table order.
#define S3_SERVICES_UX_CALLED(S) \
    S(anwendungInit)             \
    S(anwendungInit_v4)          \
    S(anwendungFinish)           \
    S(verweisInfo)               \
    S(readOnlyInfo)              \
    S(dbObjektInfo)              \
    S(dbMaskeInfo)               \
    S(dbMaskeInfo_v2)            \
    S(dbVartabInfo)              \
    S(zubAnAus)                  \
    S(zubMode)                   \
    S(zubStartDirectMode)        \
    S(zubInfo)                   \
    S(komInterpret)              \
    S(verweisToKommando)         \
    S(objektwahlZeileToKommando) \
    S(maskeToKommando)           \
    S(maskeInit)                 \
    S(maskeSatzbearbeiten)       \
    S(maskeSatzbeenden)          \
    S(maskeButton)               \
    S(maskeButton_v2)            \
    S(maskeFeldedit)             \
    S(maskeFeldedit_v2)          \
    S(maskeWerteSetzen)          \
    S(maskeUpdateZeilen)         \
    S(maskeUpdateZeilen_v2)      \
    S(maskeUpdateFelder)         \
    S(maskeUpdateFelder_v2)      \
    S(maskeMarkTableRows)        \
    S(maskeMarkTableRows_v2)     \
    S(maskeSortTable)            \
    S(maskeSortObjektwahl)       \
    S(dbObjektwahlFillTab2)      \
    S(dbObjektwahlDoTab2)        \
    S(showContextHelp)           \
    S(saveTextFile)              \
    S(loadTextFile)              \
    S(getGuiResources)           \
    S(getGuiResources_v2)        \
    S(getUserFile)               \
    S(getOneTimePasswd)

// Joins the set-up exchange and the 42 called services into one list of 43 with communicationInit
// first. Code that needs wrappers takes S3_SERVICES_UX_CALLED, as the set-up service has stubs but
// none of those. A new service goes into one of the two parts, never into both, or its name would
// be expanded twice.
#define S3_SERVICES_UX(S) S3_SERVICES_UX_SETUP(S) S3_SERVICES_UX_CALLED(S)

// --- Services between the main thread and a connection's socket thread ------------------

#define S3_REQ_socket_connect(F)   \
    F(int, portNr, plain, )        \
    F(string, serverName, plain, ) \
    F(bool, useSsl, plain, )       \
    F(string, mandantDirServer, plain, )
#define S3_ANS_socket_connect(F) \
    F(bool, initOk, plain, )     \
    F(string, resultString, plain, )
#define S3_REQ_socket_close(F)
#define S3_ANS_socket_close(F) F(bool, closeOk, plain, )

// Holds the two calls that run between threads of one process, apart from the lists for client and
// server. They use the same field notation, so the same kind of macro can be applied to them.
#define S3_SERVICES_INPROCESS(S) S(socket_connect) S(socket_close)

// --- Server-to-client services ---------------------------------------------------------

#define S3_REQ_testOut(F) F(string, str, plain, )
#define S3_ANS_testOut(F)

// Twelve fields, of which the first six are nested records, so a change to SSI, SSC, SSP7, SSM,
// SSF or SSP9 changes this request too. The service stands in the modal list: its answer, a single
// ok, is due when the event model of the screen ends.
#define S3_REQ_showScreen(F)              \
    F(SSI, id, plain, )                   \
    F(SSC, context, plain, )              \
    F(SSP7, permissions, plain, )         \
    F(SSM, mode, plain, )                 \
    F(SSF, flags, plain, )                \
    F(SSP9, properties, plain, )          \
    F(string, dynamicScreen1, plain, )    \
    F(string, dynamicScreen2, plain, )    \
    F(string, dynamicScreen3, plain, )    \
    F(string, dynamicScreen4, plain, )    \
    F(II_array, headerItemInfos, plain, ) \
    F(II_array, tableItemInfos, plain, )
#define S3_ANS_showScreen(F) F(bool, ok, plain, )
// Uses the same seven-field block as the answers to client calls, followed by the cursor. The
// server can thus ask for a refresh by itself in the form the client already handles after a step.
#define S3_REQ_requestScreenUpdate(F) S3_FIELDS_UPDATE_BLOCK(F) F(CP, nextCursorPos, plain, )
#define S3_ANS_requestScreenUpdate(F)
#define S3_REQ_setScreenField(F) \
    F(int, s3ID, plain, )        \
    F(string, s3Type, plain, )   \
    F(int, row, plain, )         \
    F(ID, data, plain, )
#define S3_ANS_setScreenField(F)
// Has the fields of setScreenField in the same order, with data as ID_2 in place of ID. The name
// also stands in S3_SERVICES_PC_UPGRADED, so the client announces in anwendungInit_v4 that it
// knows this form.
#define S3_REQ_setScreenField_v2(F) \
    F(int, s3ID, plain, )           \
    F(string, s3Type, plain, )      \
    F(int, row, plain, )            \
    F(ID_2, data, plain, )
#define S3_ANS_setScreenField_v2(F)
#define S3_REQ_insertScreenRow(F) F(int, row, plain, )
#define S3_ANS_insertScreenRow(F)
#define S3_REQ_removeScreenRow(F) F(int, row, plain, )
#define S3_ANS_removeScreenRow(F)
// Several rows move in one call, given as an array of numbers beside one insert position, while
// insertScreenRow and removeScreenRow handle a single row per call.
#define S3_REQ_moveScreenRows(F)      \
    F(int, rowInsert, plain, )        \
    F(int_array, rowNumbers, plain, ) \
    F(bool, sort, plain, )
#define S3_ANS_moveScreenRows(F)

// vorbel is hidden, so its trace depends on passwdHide, the hideswitch, which comes five fields
// later. A trace must therefore look at the finished request and cannot decide while it reads the
// fields one by one.
#define S3_REQ_readString(F)          \
    F(string, titel, plain, )         \
    F(string, anfText, plain, )       \
    F(string, vorbel, hidden, )       \
    F(int, anzz, plain, )             \
    F(int, anzc, plain, )             \
    F(bool, leerErlaubt, plain, )     \
    F(bool, passwdHide, hideswitch, ) \
    F(bool, numberCharAllowed, plain, )
// eingabe is masked by the passwdHide of the request, as the answer has no switch of its own.
// Whoever traces this answer needs the request it belongs to at hand.
#define S3_ANS_readString(F) \
    F(bool, ok, plain, )     \
    F(string, eingabe, hidden, )
#define S3_REQ_dialogBox(F)    \
    F(string, titel, plain, )  \
    F(string, inhalt, plain, ) \
    F(string, buttons, plain, )
// The default -1 is written out because an int would otherwise start at 0, and a dialog that ended
// without a result would then look like one that returned 0.
#define S3_ANS_dialogBox(F) F(int, termButton, plain, -1)
#define S3_REQ_errorMessage(F) \
    F(string, titel, plain, )  \
    F(string, inhalt, plain, )
#define S3_ANS_errorMessage(F)
#define S3_REQ_listboxDialog(F)         \
    F(string, title, plain, )           \
    F(LBCI_array, columnInfos, plain, ) \
    F(LBII_array, itemInfos, plain, )   \
    F(bool, multiSelection, plain, )    \
    F(bool, readOnly, plain, )
// A single choice comes back in selection and several in selectedRows. With no result termOk is
// false, selection is -1 and the array is empty, so none of the three points at a row.
#define S3_ANS_listboxDialog(F)  \
    F(bool, termOk, plain, )     \
    F(int, selection, plain, -1) \
    F(int_array, selectedRows, plain, )
#define S3_REQ_popupMenu(F) F(MI, menuInfo, plain, )
// Although it is a menu, this service stands in the immediate list and not among the modal ones.
// resultIndex falls back to -1, so a menu without a result is not taken for index 0.
#define S3_ANS_popupMenu(F)        \
    F(int, resultIndex, plain, -1) \
    F(string, resultCmd, plain, )
// Five fields that make up the whole request of htmlEditorDialog and the beginning of that of
// textEditorDialog, which adds three for a total of eight. Both dialogs also share one answer
// list.
#define S3_EDITOR_REQ(F)                   \
    F(string, fileName, plain, )           \
    F(string, tempFileName, plain, )       \
    F(string, tempLayoutFileName, plain, ) \
    F(string, titel, plain, )              \
    F(bool, readOnly, plain, )
#define S3_REQ_textEditorDialog(F)            \
    S3_EDITOR_REQ(F)                          \
    F(bool, saveAsClientFileAllowed, plain, ) \
    F(int, randRechts, plain, )               \
    F(bool, translate, plain, )
#define S3_ANS_textEditorDialog(F) \
    F(bool, ok, plain, )           \
    F(bool, cancel, plain, )
#define S3_REQ_htmlEditorDialog(F) S3_EDITOR_REQ(F)
#define S3_ANS_htmlEditorDialog(F) S3_ANS_textEditorDialog(F)
#define S3_REQ_calendarDialog(F)   \
    F(string, titel, plain, )      \
    F(string, startdatum, plain, ) \
    F(bool, kalenderwoche, plain, )
#define S3_ANS_calendarDialog(F) \
    F(bool, ok, plain, )         \
    F(string, datum, plain, )

#define S3_REQ_lg_makeWin(F)  \
    F(string, title, plain, ) \
    F(string, tempLayoutFileName, plain, )
// lgEvtModelId is the handle of the window: the eight other lg_ requests carry it as their first
// field. This call must therefore come first, and winOk has to be tested, since without a result
// the handle is just 0.
#define S3_ANS_lg_makeWin(F) \
    F(bool, winOk, plain, )  \
    F(int, lgEvtModelId, plain, )
#define S3_REQ_lg_endWin(F)       \
    F(int, lgEvtModelId, plain, ) \
    F(bool, fensterSchliessen, plain, )
#define S3_ANS_lg_endWin(F)
#define S3_REQ_lg_lineout(F)      \
    F(int, lgEvtModelId, plain, ) \
    F(string, line, plain, )      \
    F(bool, lf, plain, )
// abbruchGedrueckt falls back to true, against the bool default. A line without a result thus
// reports a break, and a sender that tests the flag stops its output and does not keep writing to
// a window that gives no answer.
#define S3_ANS_lg_lineout(F)   \
    F(bool, gestoppt, plain, ) \
    F(bool, abbruchGedrueckt, plain, true)
#define S3_REQ_lg_breitFenster(F) \
    F(int, lgEvtModelId, plain, ) \
    F(bool, breit, plain, )
#define S3_ANS_lg_breitFenster(F)
#define S3_REQ_lg_cls(F) F(int, lgEvtModelId, plain, )
#define S3_ANS_lg_cls(F)
#define S3_REQ_lg_abbrErlaubt(F)  \
    F(int, lgEvtModelId, plain, ) \
    F(bool, erlaubt, plain, )
#define S3_ANS_lg_abbrErlaubt(F)
#define S3_REQ_lg_abgebrochen(F) F(int, lgEvtModelId, plain, )
#define S3_ANS_lg_abgebrochen(F) F(bool, abgebrochen, plain, )
#define S3_REQ_lg_seiteNeu(F) F(int, lgEvtModelId, plain, )
#define S3_ANS_lg_seiteNeu(F)
#define S3_REQ_lg_dateiAusgeben(F) \
    F(int, lgEvtModelId, plain, )  \
    F(string, tempFileName, plain, )
#define S3_ANS_lg_dateiAusgeben(F)

#define S3_REQ_progress_makeWin(F) \
    F(string, titel, plain, )      \
    F(string, inhalt, plain, )     \
    F(bool, abbrechbar, plain, )
// progressEvtModelId plays the part that lgEvtModelId has for the lg_ calls: the four other
// progress_ requests start with it. It is valid only together with a true winOk.
#define S3_ANS_progress_makeWin(F) \
    F(bool, winOk, plain, )        \
    F(int, progressEvtModelId, plain, )
#define S3_REQ_progress_abgebrochen(F) F(int, progressEvtModelId, plain, )
#define S3_ANS_progress_abgebrochen(F) F(bool, abgebrochen, plain, )
// Repeats the three fields of progress_makeWin behind the handle, so an open window can be given a
// new title, text and break setting without a new id.
#define S3_REQ_progress_initWin(F)      \
    F(int, progressEvtModelId, plain, ) \
    F(string, titel, plain, )           \
    F(string, inhalt, plain, )          \
    F(bool, abbrechbar, plain, )
#define S3_ANS_progress_initWin(F)
#define S3_REQ_progress_setText(F)      \
    F(int, progressEvtModelId, plain, ) \
    F(string, inhalt, plain, )          \
    F(bool, zusatz, plain, )
#define S3_ANS_progress_setText(F)
#define S3_REQ_progress_closeWin(F) F(int, progressEvtModelId, plain, )
#define S3_ANS_progress_closeWin(F)

// Success and error text, ending nine answers, in three of them after fields of their own. ok
// falls back to false and errText to empty, so a failure can arrive without a text.
#define S3_FILE_ANS_RESULT(F) \
    F(bool, ok, plain, )      \
    F(string, errText, plain, )
#define S3_REQ_fileOpen(F)        \
    F(string, dateiName, plain, ) \
    F(int, mode, plain, )
#define S3_ANS_fileOpen(F) F(bool, ok, plain, )
#define S3_REQ_fileClose(F)
#define S3_ANS_fileClose(F)
// Carries the line and no file handle, and fileReadLine and fileClose have no fields at all. These
// calls cannot tell two files apart, so they refer to what fileOpen opened before them.
#define S3_REQ_fileWriteLine(F) F(string, line, plain, )
#define S3_ANS_fileWriteLine(F) F(bool, ok, plain, )
#define S3_REQ_fileReadLine(F)
// ok is separate from the text, so an empty line that was read can be told from a call that read
// nothing.
#define S3_ANS_fileReadLine(F) \
    F(bool, ok, plain, )       \
    F(string, line, plain, )
#define S3_REQ_fileCopyToClient(F)   \
    F(string, source, plain, )       \
    F(string, destination, plain, )  \
    F(int, fileSize, plain, )        \
    F(string, fileChecksum, plain, ) \
    F(bool, expandClientFileNameWithLocalTmpDir, plain, )
// blockSize falls back to -1, which no real block size can be, so a missing result is not read as
// a size of 0. fileContainedInCache lets the client report that it already holds the file
// described by fileSize and fileChecksum.
#define S3_ANS_fileCopyToClient(F)         \
    F(int, blockSize, plain, -1)           \
    F(bool, fileContainedInCache, plain, ) \
    S3_FILE_ANS_RESULT(F)
#define S3_REQ_fileCopyToServer(F)                        \
    F(string, source, plain, )                            \
    F(string, destination, plain, )                       \
    F(bool, expandClientFileNameWithLocalTmpDir, plain, ) \
    F(bool, deleteSourceFile, plain, )
#define S3_ANS_fileCopyToServer(F) F(int, fileSize, plain, ) S3_FILE_ANS_RESULT(F)
#define S3_REQ_errorReportsCopyToServer(F)
#define S3_ANS_errorReportsCopyToServer(F) F(int, fileSize, plain, ) S3_FILE_ANS_RESULT(F)
#define S3_REQ_fetchFile(F)
// The block comes from the client in the answer, and the request is empty. With neither a name nor
// an offset in the call, which file is meant depends on the copy call before it, and the blocks
// have to be taken in order.
#define S3_ANS_fetchFile(F) F(byte_array, block, plain, ) S3_FILE_ANS_RESULT(F)
// Runs the other way from fetchFile: the server sends the block in the request and gets back just
// success and error text. No name or offset travels here either, so order matters in the same way.
#define S3_REQ_pushFile(F) F(byte_array, block, plain, )
#define S3_ANS_pushFile(F) S3_FILE_ANS_RESULT(F)
#define S3_REQ_accessUserFile(F)           \
    F(string, tempFileName, plain, )       \
    F(string, userFileIdentifier, plain, ) \
    F(string, context, plain, )            \
    F(bool, readOnly, plain, )
#define S3_ANS_accessUserFile(F) \
    F(bool, changed, plain, )    \
    F(string, errText, plain, )

#define S3_REQ_DDEInit(F)           \
    F(string, application, plain, ) \
    F(string, topic, plain, )       \
    F(bool, mehrfach, plain, )
// kanalNr is the channel that DDEExit, DDEPoke, DDERequest and DDEExec take as their first field,
// so this call precedes them. The default -1 keeps a failed start from looking like channel 0.
// DDEInfo names application and topic itself and needs no channel.
#define S3_ANS_DDEInit(F) F(int, kanalNr, plain, -1)
#define S3_REQ_DDEExit(F) F(int, kanalNr, plain, )
#define S3_ANS_DDEExit(F)
#define S3_REQ_DDEInfo(F)           \
    F(string, application, plain, ) \
    F(string, topic, plain, )
#define S3_ANS_DDEInfo(F) \
    F(bool, ok, plain, )  \
    F(string, data, plain, )
#define S3_REQ_DDEPoke(F)    \
    F(int, kanalNr, plain, ) \
    F(string, item, plain, ) \
    F(string, daten, plain, )
#define S3_ANS_DDEPoke(F) F(bool, ok, plain, )
#define S3_REQ_DDERequest(F) \
    F(int, kanalNr, plain, ) \
    F(string, item, plain, )
#define S3_ANS_DDERequest(F) \
    F(bool, ok, plain, )     \
    F(string, data, plain, )
#define S3_REQ_DDEExec(F)    \
    F(int, kanalNr, plain, ) \
    F(string, cmd, plain, )
#define S3_ANS_DDEExec(F) F(bool, ok, plain, )

#define S3_REQ_ChartFromFile(F)  \
    F(string, itemName, plain, ) \
    F(bool, tab, plain, )        \
    F(string, chartData, plain, )
#define S3_ANS_ChartFromFile(F) S3_FILE_ANS_RESULT(F)
#define S3_REQ_dbObjektwahlAddSearchResults(F) F(DSR_array, searchResults, plain, )
// The default true means that rows delivered without a result do not end the search. With the bool
// default false, one missing answer would read as a request to stop.
#define S3_ANS_dbObjektwahlAddSearchResults(F) F(bool, weitermachen, plain, true)
#define S3_REQ_setStatusMsg(F)  \
    F(int, evtModelId, plain, ) \
    F(string, text, plain, )
#define S3_ANS_setStatusMsg(F)
#define S3_REQ_setStatusColor(F) \
    F(int, evtModelId, plain, )  \
    F(int, itemID, plain, )      \
    F(int, textColor, plain, )   \
    F(int, bkgndColor, plain, )
#define S3_ANS_setStatusColor(F)
#define S3_REQ_pcGetClip(F) F(string, tempFileName, plain, )
#define S3_ANS_pcGetClip(F) F(bool, ok, plain, )
#define S3_REQ_pcWriteClip(F) F(string, txt, plain, )
#define S3_ANS_pcWriteClip(F) F(bool, ok, plain, )
// Both program starts share these three fields; the plain one is answered at once, the waiting one
// when its event model ends. einmalPw is a field of its own and secret, but progArgs is traced as
// text, so the password must not be put into the arguments.
#define S3_PROGRAM_REQ(F)        \
    F(string, progName, plain, ) \
    F(string, progArgs, plain, ) \
    F(string, einmalPw, secret, )
#define S3_REQ_starteProgramm(F) S3_PROGRAM_REQ(F)
#define S3_ANS_starteProgramm(F) S3_FILE_ANS_RESULT(F)
#define S3_REQ_starteProgrammWarten(F) S3_PROGRAM_REQ(F)
// Same types as S3_FILE_ANS_RESULT but with retMsg in place of errText, so the member and the
// trace name differ. The four answers built on it belong to modal services.
#define S3_OK_RETMSG(F)  \
    F(bool, ok, plain, ) \
    F(string, retMsg, plain, )
#define S3_ANS_starteProgrammWarten(F) S3_OK_RETMSG(F)
#define S3_REQ_callBrowser(F)   \
    F(string, URL, plain, )     \
    F(bool, vyxDatei, plain, )  \
    F(bool, newWindow, plain, ) \
    F(bool, showInCommandOverview, plain, )
#define S3_ANS_callBrowser(F)
#define S3_REQ_execVYXKommando(F)    \
    F(string, kommandoText, plain, ) \
    F(bool, reuse, plain, )          \
    F(string, connectionID, plain, )
#define S3_ANS_execVYXKommando(F) F(string, connectionIDNeu, plain, )
#define S3_REQ_execVYXKommandoWarten(F) \
    F(string, kommandoText, plain, )    \
    F(string, connectionID, plain, )
#define S3_ANS_execVYXKommandoWarten(F) S3_OK_RETMSG(F)
// connectionID comes before kommandoText here and after it in execVYXKommando and
// execVYXKommandoWarten. Both are strings, so a swap would compile and pack without complaint; the
// lists cannot be merged or filled by position alike.
#define S3_REQ_execVYXKommandoFenster(F) \
    F(string, connectionID, plain, )     \
    F(string, kommandoText, plain, )
#define S3_ANS_execVYXKommandoFenster(F) S3_OK_RETMSG(F)
#define S3_REQ_listConnectionIDs(F)
#define S3_ANS_listConnectionIDs(F) F(string, listIDs, plain, )
// evtModelId names a model that is already running. That is why the modal list gives this service
// false: the communication handler neither starts nor ends the model, which answers by itself.
#define S3_REQ_pause(F)            \
    F(int, evtModelId, plain, )    \
    F(string, pauseTitel, plain, ) \
    F(string, pauseText, plain, )
#define S3_ANS_pause(F) F(bool, abgebrochen, plain, )
#define S3_REQ_setSession(F) F(bool, isWartung, plain, )
#define S3_ANS_setSession(F)
// einmalPw is secret as in the program starts, while param stays plain and appears in the trace as
// it was sent.
#define S3_REQ_shellOpen(F)      \
    F(string, fileName, plain, ) \
    F(string, aktion, plain, )   \
    F(string, param, plain, )    \
    F(bool, vyxdatei, plain, )   \
    F(string, einmalPw, secret, )
#define S3_ANS_shellOpen(F) S3_OK_RETMSG(F)
#define S3_REQ_callScreenEditorVartab(F) \
    F(int, maskNr, plain, )              \
    F(int, maskPrio, plain, )            \
    F(bool, std, plain, )                \
    F(bool, vvar, plain, )
#define S3_ANS_callScreenEditorVartab(F) S3_FILE_ANS_RESULT(F)
// Names its target by the two strings arb and such, where callScreenEditorVartab uses the number
// maskNr and has a further switch vvar. Only maskPrio and std are common to both, so each has its
// own list.
#define S3_REQ_callScreenEditorInfosystem(F) \
    F(string, arb, plain, )                  \
    F(string, such, plain, )                 \
    F(int, maskPrio, plain, )                \
    F(bool, std, plain, )
#define S3_ANS_callScreenEditorInfosystem(F) S3_FILE_ANS_RESULT(F)

// Server-to-client services answered at once, in name-table order.
#define S3_SERVICES_PC_IMMEDIATE(S) \
    S(testOut)                      \
    S(setScreenField)               \
    S(setScreenField_v2)            \
    S(insertScreenRow)              \
    S(removeScreenRow)              \
    S(moveScreenRows)               \
    S(lg_makeWin)                   \
    S(lg_endWin)                    \
    S(lg_lineout)                   \
    S(lg_breitFenster)              \
    S(lg_cls)                       \
    S(lg_abbrErlaubt)               \
    S(lg_abgebrochen)               \
    S(lg_seiteNeu)                  \
    S(lg_dateiAusgeben)             \
    S(progress_makeWin)             \
    S(progress_abgebrochen)         \
    S(progress_initWin)             \
    S(progress_setText)             \
    S(progress_closeWin)            \
    S(fileOpen)                     \
    S(fileClose)                    \
    S(fileWriteLine)                \
    S(fileReadLine)                 \
    S(fileCopyToClient)             \
    S(fileCopyToServer)             \
    S(errorReportsCopyToServer)     \
    S(popupMenu)                    \
    S(DDEInit)                      \
    S(DDEExit)                      \
    S(DDEInfo)                      \
    S(ChartFromFile)                \
    S(dbObjektwahlAddSearchResults) \
    S(setStatusMsg)                 \
    S(setStatusColor)               \
    S(pcGetClip)                    \
    S(pcWriteClip)                  \
    S(starteProgramm)               \
    S(callBrowser)                  \
    S(execVYXKommando)              \
    S(listConnectionIDs)            \
    S(setSession)                   \
    S(accessUserFile)               \
    S(fetchFile)                    \
    S(pushFile)

// Server-to-client services answered when their event model ends, in name-table order;
// the second argument says whether the communication handler starts and ends the model
// (every one but "pause", whose model already runs and answers by itself).
#define S3_SERVICES_PC_MODAL(S)     \
    S(showScreen, true)             \
    S(requestScreenUpdate, true)    \
    S(readString, true)             \
    S(dialogBox, true)              \
    S(errorMessage, true)           \
    S(listboxDialog, true)          \
    S(textEditorDialog, true)       \
    S(htmlEditorDialog, true)       \
    S(calendarDialog, true)         \
    S(DDEPoke, true)                \
    S(DDERequest, true)             \
    S(DDEExec, true)                \
    S(starteProgrammWarten, true)   \
    S(execVYXKommandoWarten, true)  \
    S(execVYXKommandoFenster, true) \
    S(pause, false)                 \
    S(shellOpen, true)              \
    S(callScreenEditorVartab, true) \
    S(callScreenEditorInfosystem, true)

// The newer server-to-client forms the client announces in anwendungInit_v4.
#define S3_SERVICES_PC_UPGRADED(U) U(setScreenField_v2) U(htmlEditorDialog)
