#pragma once

#include "platform/window/document.h"

namespace fw {

class CVorlanView;

// A song document: one chord file, read and written byte for byte through its song view. The
// player is paused before a song is created, opened or closed.
class CVorlanDoc : public platform::Document
{
public:
    CVorlanView* View() const;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    void OnCloseDocument() override;

    bool LoadContents(const QByteArray& bytes) override;
    QByteArray StoreContents() const override;
};

} // namespace fw
