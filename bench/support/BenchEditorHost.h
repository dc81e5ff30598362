#pragma once

// The window's part for benchmarks that build tabs without the main window: it owns the database, never asks
// to save, and refreshes every tab through the context once one is attached.

#include "ConferenceDB.h"
#include "EditorContext.h"

#include <memory>

class BenchEditorHost final : public EditorHost
{
public:
    ConferenceDB* GetDB() const override { return db.get(); }
    QString GetFileName() const override { return QString(); }
    bool SaveCheck(const QString&) override { return true; }
    bool saveDB() override { return true; }
    void UpdateUI() override
    {
        if (ctx)
            ctx->UpdateAllTabs();
    }

    std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>();
    EditorContext* ctx = nullptr;
};
