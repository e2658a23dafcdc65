#include "view/JuceExportFileChooser.h"

void JuceExportFileChooser::launch (const juce::String& title, const juce::File& proposedFile,
                                    const juce::String& filePattern, Completion completion)
{
    constexpr bool useNativeDialog = false;
    constexpr bool treatFilePackagesAsDirectories = false;
    chooser = std::make_unique<juce::FileChooser> (title, proposedFile, filePattern, useNativeDialog,
                                                   treatFilePackagesAsDirectories, nullptr);

    const auto flags = juce::FileBrowserComponent::saveMode
                     | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    // The chooser may be destroyed inside this callback (JUCE has already let go of it).
    chooser->launchAsync (flags, [completion = std::move (completion)] (const juce::FileChooser& finished)
    {
        const auto result = finished.getResult();
        if (completion)
            completion (result == juce::File() ? std::nullopt : std::optional<juce::File> (result));
    });
}
