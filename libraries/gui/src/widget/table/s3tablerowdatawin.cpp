/*
 * Counts the live records through their constructor and destructor.
 */
#include "widget/table/s3tablerowdatawin.h"

int s3TableRowDataWin::g_count = 0;

s3TableRowDataWin::s3TableRowDataWin()
{
    ++g_count;
}

s3TableRowDataWin::~s3TableRowDataWin()
{
    --g_count;
}
