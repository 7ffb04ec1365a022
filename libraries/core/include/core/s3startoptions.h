/*
 * A plain record of public fields with no logic of its own: code that reads the command line fills
 * it, and start-up code reads it. Many switches are a bool with a text or number beside it that
 * carries the detail, and nothing here keeps such a pair consistent, so both sides must handle a
 * switch without its detail.
 */
#pragma once

#include <core/s3string.h>
#include <core/s3testflagset.h>

#include <QSet>

// What the client's command line asks of its start-up. Initial values stand
// for options that were not given.
class s3StartOptions
{
public:
    s3StartOptions() = default;
    // Copying is disabled, and moving with it, so the record travels by reference or pointer and
    // there is one set of values.
    Q_DISABLE_COPY(s3StartOptions)

    int remoteDebuggingPort = -1;
    bool hasPassword = false;
    s3String username;
    s3String password;
    s3String language;
    s3String localDataDir;
    s3String errorLogFile;
    s3String autotestFile;
    s3String testLayoutFile;
    s3String testLayoutScreenContext;
    bool showIcons = false;
    bool openAllScreens = false;
    bool testTextView = false;
    bool testDragDrop = false;
    bool testSplitter = false;
    bool testStandardIcons = false;
    bool testToolbarIcons = false;
    bool testLayout = false;
    s3String testMessageBoxButtons;
    s3String testMessageBoxText;
    bool testInformationBox = false;
    bool testZubOutputDialog = false;
    bool testReadStringDialog = false;
    int testReadStringLines = -1;
    bool testOptionsDialog = false;
    bool testOptionsFakeLogin = false;
    bool testHtmlEditor = false;
    s3String htmlEditorUrl;
    bool testTextEditor = false;
    s3String testEditorFile;
    bool testListBoxDialog = false;
    // -1 lies outside the range of a count, so an explicit 0 stays distinct from an option that
    // was not given.
    int testListBoxEntries = -1;
    bool testCalendarDialog = false;
    s3String testCalendarDate;
    bool testBitmapPane = false;
    bool testAnimatedImagePane = false;
    bool testTable = false;
    bool testTree = false;
    bool testBrowser = false;
    bool testBrowserWindow = false;
    s3String testBrowserUrl;
    bool testCommandOverview = false;
    s3String testUserPageFile;
    s3String testStartPageUrl;
    bool testImageViewer = false;
    s3String testImageFile;
    bool testFontImageViewer = false;
    bool noLoginWindow = false;
    bool waitForDebugger = false;
    // Separate from the process-wide sets behind glob::testFlags() and glob::serverFlags(): a
    // number inserted here has no effect on glob::testFlag() until it is added there.
    s3TestFlagSet testFlags;
    s3TestFlagSet serverFlags;
    QSet<s3String> experimentalFeatures;
    QSet<s3String> disabledFeatures;
    s3String datum;
    s3String server;
    s3String command;
    s3String logName;
    s3String userCommandsFile;
    s3String ddeServerName;
    s3String whiteLabelFile;
    s3String workingDir;
    s3String languageIniFile;
};
