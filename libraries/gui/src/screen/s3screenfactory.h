#pragma once

// The screens the server opens (showScreen): the factory of a numbered screen
// takes its layout from "masken/" ("tmp/" for a test layout), that of a dynamic
// screen from "w32lay/", both in the folder of the current language; each
// makes the screen's model, builds its window from a copy of the layout and
// reads the dynamic panes into it. A screen that cannot be built gives no model.
#include <core/s3string.h>

#include <shared/ii.h>
#include <shared/ssc.h>
#include <shared/ssf.h>
#include <shared/ssi.h>
#include <shared/ssm.h>
#include <shared/ssp7.h>
#include <shared/ssp9.h>

#include <QStringList>
#include <QVector>

class connection;
class dbEventModel;
class s3EventModel;

// Everything showScreen says about a screen.
struct s3ScreenRequest
{
    SSI id;
    SSC context;
    SSP7 permissions;
    SSM mode;
    SSF flags;
    SSP9 properties;
    QStringList dynamicScreens; // dynamicScreen1 to dynamicScreen4
    QVector<II> headerItemInfos;
    QVector<II> tableItemInfos;
};

class s3ScreenFactory
{
public:
    // The dynamic factory for a screen whose properties name a dynamic kind,
    // else the static one; the caller deletes it.
    static s3ScreenFactory* create(const SSP9& properties);
    virtual ~s3ScreenFactory();

    virtual bool isDynamic() const = 0;
    // The screen's model with its window (shown unless invisible), or null.
    s3EventModel* createScreen(connection* con, s3EventModel* waiting, const s3ScreenRequest& request);

    // The screen's layout file in the client directory.
    virtual s3String layoutPath(const s3ScreenRequest& request) const = 0;
    // The screen mode of the request: empty 5, new 1, copy 2, show 3, edit 4, else 0.
    static int initialMode(const SSM& mode);

    // The screen records into a record screen's controller, and its mode and rights.
    static void initEventModel(dbEventModel* model, const s3ScreenRequest& request);

    // The model of a screen kind: a test may put its own in place of the
    // record screens' controllers (null puts them back).
    using ModelMaker = s3EventModel* (*)(const s3ScreenRequest& request);
    static void setModelMaker(ModelMaker maker);

protected:
    s3ScreenFactory() = default;
};

class s3StaticScreenFactory : public s3ScreenFactory
{
public:
    bool isDynamic() const override { return false; }
    s3String layoutPath(const s3ScreenRequest& request) const override;
};

class s3DynamicScreenFactory : public s3ScreenFactory
{
public:
    bool isDynamic() const override { return true; }
    s3String layoutPath(const s3ScreenRequest& request) const override;
};
