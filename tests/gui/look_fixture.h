#pragma once

// The fixture of tests that run one body in each look: the Qt look is test
// flag 491, and the texts come from the built message dictionary.
#include "frame_support.h"
#include "widget_support.h"

#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include <gtest/gtest.h>

class LookTest : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Look::Qt)
            glob::testFlags()->insert(491);
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    }
    void TearDown() override
    {
        s3UnloadMessageDictionary();
        glob::testFlags()->remove(491);
    }
};

inline std::string lookTestName(const ::testing::TestParamInfo<Look>& info)
{
    return lookName(info.param);
}
