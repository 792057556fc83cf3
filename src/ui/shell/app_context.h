#pragma once

class AppRepoProvider;
class AuthBloc;
class LoadingOverlay;
class AppTheme;
class AppRouter;
class LayoutMemory;
class MainWindow;

// What the root hands every screen at build: repositories by type, the
// global sign-in state, the loading overlay, the theme, navigation and
// the window, and where the layout is kept.
struct AppContext
{
    AppRepoProvider &repos;
    AuthBloc &authBloc;
    LoadingOverlay &overlay;
    AppTheme &theme;
    AppRouter &router;
    MainWindow &window;
    LayoutMemory *layout = nullptr; // none: nothing is kept across runs
};
