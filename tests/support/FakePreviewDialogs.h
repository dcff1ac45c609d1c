/*
 * Stands in for PreviewDialogs while it lives, by registering itself as the override and clearing
 * it on destruction. The public fields set beforehand choose each dialog's answer, and the
 * counters and saveRequests record what was asked.
 */
#pragma once

#include "preview/PreviewDialogs.h"

#include <QPrinter>
#include <QStringList>

#include <functional>

/// Answers the preview's dialogs without a person and remembers what they were asked.
class FakePreviewDialogs : public PreviewDialogs
{
public:
    FakePreviewDialogs() { PreviewDialogs::setOverride(this); }
    ~FakePreviewDialogs() override { PreviewDialogs::setOverride(nullptr); }
    FakePreviewDialogs(const FakePreviewDialogs&) = delete;
    FakePreviewDialogs& operator=(const FakePreviewDialogs&) = delete;

    bool printerInstalled = true;
    /// Given the printer the preview prepared; returns the operator's answer.
    std::function<bool(QPrinter*)> printAnswer = [](QPrinter*) { return false; };
    bool acceptOptions = true;
    PdfExportOptions optionsAnswer;
    QStringList saveAnswers; // taken in turn; an empty answer cancels
    QString openAnswer;
    QMarginsF marginsAnswer;

    int printAsked = 0;
    int optionsAsked = 0;
    QList<FileRequest> saveRequests;

    bool hasPrinter() override { return printerInstalled; }
    bool askPrint(QWidget*, QPrinter* printer) override
    {
        ++printAsked;
        return printAnswer(printer);
    }
    bool askPdfOptions(QWidget*, PdfExportOptions* options) override
    {
        ++optionsAsked;
        // When the options are refused, the caller's options are left untouched.
        if (acceptOptions)
            *options = optionsAnswer;
        return acceptOptions;
    }
    QString askSaveFile(QWidget*, const FileRequest& request) override
    {
        saveRequests.append(request);
        // Each save dialog takes the next answer; once the list runs out, every later one gets an
        // empty string and so cancels.
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    // Open requests are not recorded.
    QString askOpenFile(QWidget*, const FileRequest&) override { return openAnswer; }
    // The margins are always accepted; unless marginsAnswer is set, they are all zero.
    bool askPageMargins(QWidget*, QMarginsF* marginsMm) override
    {
        *marginsMm = marginsAnswer;
        return true;
    }
};
