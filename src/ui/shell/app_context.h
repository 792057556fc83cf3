#pragma once

class AppRepoProvider;
class AuthBloc;
class LoadingOverlay;
class AppTheme;
class AppRouter;
class LayoutMemory;
class MainWindow;
class UnsavedWork;

// What the root hands every screen at build: repositories by type, the
// global sign-in state, the loading overlay, the theme, navigation and
// the window, where the layout is kept, and where unsaved work is told.
struct AppContext
{
    AppRepoProvider &repos;
    AuthBloc &authBloc;
    LoadingOverlay &overlay;
    AppTheme &theme;
    AppRouter &router;
    MainWindow &window;
    LayoutMemory *layout = nullptr; // none: nothing is kept across runs
    UnsavedWork *unsavedWork = nullptr; // none: nothing asks before it is lost
};
