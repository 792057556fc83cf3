#pragma once

class DemoStore;
class QHttpServer;

// Every call of the server contract, each authorised one checking its token.
void installDemoRoutes(QHttpServer &server, DemoStore &store);
