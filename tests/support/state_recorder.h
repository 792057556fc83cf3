#pragma once

#include "core/bloc.h"

#include <QList>

// Keeps every state a holder publishes, in order.
template <typename BlocType> class StateRecorder
{
public:
    using State = std::decay_t<decltype(std::declval<BlocType>().state())>;

    explicit StateRecorder(BlocType &bloc)
    {
        QObject::connect(
            &bloc, &BlocBase::stateChanged, &bloc, [this, &bloc] { states.append(bloc.state()); });
    }

    QList<State> states;
};
