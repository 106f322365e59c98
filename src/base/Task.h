#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** Where a product's task stands; the numbers 0 to 6 follow this order. */
enum class TaskState
{
    preparing,
    downloading,
    checking,
    waiting,
    installing,
    uninstalling,
    failed
};

/** One product being fetched, verified, installed or uninstalled. */
struct Task
{
    juce::String productCode;
    juce::String version;
    juce::String url;
    juce::String sha256;
    juce::String fileName;
    juce::String signature;
    std::int32_t keyId = 0;
    juce::int64 size = 0;
    juce::int64 downloaded = 0;
    TaskState state = TaskState::preparing;
    juce::String message;
    bool uninstall = false;
    bool selfUpdate = false;
    juce::String file;
};
} // namespace dorva
