#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace dorva
{
/** The first steps of the desktop program that touch its files, in the one order that keeps an
    upgrade's data: the older version's folder is moved under the present name (and its old Run
    value removed) before the log, or anything else, writes below the data folder; then the log
    is opened, after the old log's lines. */
std::unique_ptr<juce::FileLogger> moveOldDataAndOpenLog();
} // namespace dorva
