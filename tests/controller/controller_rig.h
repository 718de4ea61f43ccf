#pragma once

#include <memory>

#include "common/clock.h"
#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "fake_core.h"
#include "fake_messages.h"
#include "providers/provider_container.h"

// The controller and its collaborators, built the same way by every test that drives the
// controller against a fake core: real core controller, global state and providers, all on
// one manual clock.
struct ControllerRig
{
    karvo::ManualClock clock;
    std::unique_ptr<FakeCore> fake;
    std::unique_ptr<karvo::CoreController> core;
    std::unique_ptr<karvo::GlobalState> state;
    std::shared_ptr<FakeMessages> messages;
    std::unique_ptr<karvo::ProviderContainer> container;
    std::unique_ptr<karvo::Debouncer> debouncer;
    std::unique_ptr<karvo::CoreEventManager> events;
    std::unique_ptr<karvo::AppController> controller;

    void build()
    {
        fake = std::make_unique<FakeCore>();
        core = std::make_unique<karvo::CoreController>(*fake);
        state = std::make_unique<karvo::GlobalState>(clock);
        state->setCoreController(core.get());
        messages = std::make_shared<FakeMessages>();
        state->setMessages(messages);
        container = std::make_unique<karvo::ProviderContainer>();
        debouncer = std::make_unique<karvo::Debouncer>(clock);
        events = std::make_unique<karvo::CoreEventManager>();
        controller = std::make_unique<karvo::AppController>(*core, *state, *debouncer);
    }

    // Hooks without a clock or event manager of their own get the rig's.
    void attach(karvo::ControllerHooks hooks)
    {
        if (!hooks.clock)
            hooks.clock = &clock;
        if (!hooks.events)
            hooks.events = events.get();
        controller->setHooks(std::move(hooks));
        controller->bind(*container);
    }

    // In the order that leaves nothing pointing at what is already gone.
    void reset()
    {
        controller.reset();
        debouncer.reset();
        container.reset();
        state.reset();
        core.reset();
        fake.reset();
        events.reset();
    }
};
