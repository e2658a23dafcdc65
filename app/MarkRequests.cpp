/*
 * Answers the instance channel's mark requests on the message thread. isRequested and markLabel
 * only read the arguments. handle either drops a mark and answers at once, or passes a --save-mark
 * request to saveAroundMark. That path parses the request, takes the newest mark and waits,
 * through the waveform view, until the audio up to the range's end is stored. It then writes the
 * range and answers from the writer's completion callback, possibly much later. Each deferred
 * callback reaches the component through a SafePointer, so a window closed meanwhile gets a
 * failure reply.
 */
#include "app/MarkRequests.h"

#include "app/SaveMarkCommand.h"
#include "view/MainComponent.h"

bool MarkRequests::isRequested (const juce::StringArray& arguments)
{
    // A --save-mark request counts even without --mark, so main refuses both kinds of request when
    // no instance is running.
    return markLabel (arguments).has_value() || SaveMarkCommand::isRequested (arguments);
}

std::optional<juce::String> MarkRequests::markLabel (const juce::StringArray& arguments)
{
    // The first argument that is "--mark" or starts with "--mark=" decides, and later ones are
    // ignored. For example, "--mark= Intro " gives "Intro" after the trim, a bare "--mark" gives
    // an empty label, and "--marker" matches neither.
    const juce::String withLabel = juce::String (markOption) + "=";
    for (const auto& argument : arguments)
    {
        if (argument == markOption)
            return juce::String();
        if (argument.startsWith (withLabel))
            return argument.substring (withLabel.length()).trim();
    }
    return std::nullopt;
}

void MarkRequests::handle (const juce::StringArray& arguments, MainComponent& content,
                           InstanceServer::RespondFunction respond)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (SaveMarkCommand::isRequested (arguments))
    {
        saveAroundMark (arguments, content, std::move (respond));
        return;
    }

    // Dropping a mark completes at once, so the reply is sent here. value_or only matters if
    // handle is called against its isRequested precondition.
    content.dropMark (markLabel (arguments).value_or (juce::String()));
    respond ({ SaveLastCommand::saved, {}, {} });
}

void MarkRequests::saveAroundMark (const juce::StringArray& arguments, MainComponent& content,
                                   InstanceServer::RespondFunction respond)
{
    juce::String error;
    auto status = SaveLastCommand::wrongArguments;
    // A request carries full paths: this process's own folder has nothing to do with it.
    const auto parsed = SaveMarkCommand::parse (arguments, juce::File(), error, status);
    if (! parsed.has_value())
    {
        respond ({ status, {}, error });
        return;
    }

    auto& view = content.getWaveformView();
    // Only the newest mark counts. With no mark at all, the request fails with the status failed
    // instead of waiting.
    const auto mark = view.getMarks().newest();
    if (! mark.has_value())
    {
        respond ({ SaveLastCommand::failed, {}, SaveMarkCommand::noMarkText });
        return;
    }

    // first and end bound the frames around the mark. asked is the requested length: for example,
    // 5 seconds before and 10 after gives 15, which is passed to the writer along with the frames.
    const auto first = parsed->firstFrame (mark->frame);
    const auto end = parsed->endFrame (mark->frame);
    const double asked = parsed->getBeforeSeconds() + parsed->getAfterSeconds();
    const auto writer = SaveLastCommand::writingTo (parsed->getOutputFile());
    // The wait can outlast the window, so every callback holds this SafePointer and tests it
    // instead of using the reference.
    juce::Component::SafePointer<MainComponent> safeContent (&content);

    // callWhenStored waits up to SaveMarkCommand::maximumWaitMs for frame end. Its bool is
    // ignored, so the save is attempted whether or not the wait ran out.
    view.callWhenStored (end, SaveMarkCommand::maximumWaitMs,
                         [safeContent, writer, first, end, asked, respond] (bool)
                         {
                             // A window closed during the wait still answers, so the second start
                             // gets a reply instead of running into its timeout.
                             if (safeContent == nullptr)
                             {
                                 respond ({ SaveLastCommand::failed, {}, "Orvelle is closing." });
                                 return;
                             }

                             writer.saveRange (
                                 safeContent->getCaptureEngine(), first, end, asked,
                                 [safeContent, respond] (InstanceChannel::Reply reply, int savedSeconds)
                                 {
                                     // The status line appears only when something was saved; the
                                     // reply is passed on either way.
                                     if (safeContent != nullptr && savedSeconds > 0)
                                         safeContent->showStatusMessage (SaveMarkCommand::statusText (savedSeconds));
                                     respond (std::move (reply));
                                 },
                                 [safeContent] (int64_t savedStart, int64_t savedEnd)
                                 {
                                     // Shades the frames that were actually written, which the
                                     // writer reports and which may differ from first..end.
                                     if (safeContent != nullptr)
                                         safeContent->getWaveformView().noteSaved (savedStart, savedEnd);
                                 },
                                 [safeContent] (int64_t savedStart, int64_t savedEnd)
                                 {
                                     // The cue points for the saved range come from the view. A
                                     // closed window gives an empty list.
                                     return safeContent != nullptr
                                         ? safeContent->getWaveformView().cuePointsIn (savedStart, savedEnd)
                                         : std::vector<ExportMetadata::CuePoint> {};
                                 });
                         });
}
