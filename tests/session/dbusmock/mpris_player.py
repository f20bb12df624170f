'''A media player on the session bus, as the session agent's tests need it: its bus name is
org.mpris.MediaPlayer2.STEM, STEM being this file's name without ".py" (a test copies the file
once for each player), stopped and without a track at first. Tests change it with the mock
interface's SetTrack (status, artists, title) and SetStatus (status), each of which sends one
PropertiesChanged of the player interface, as a real player does.'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.mpris.MediaPlayer2.' + __name__
MAIN_OBJ = '/org/mpris/MediaPlayer2'
MAIN_IFACE = 'org.mpris.MediaPlayer2'
PLAYER_IFACE = 'org.mpris.MediaPlayer2.Player'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.tracks_played = 0
    mock.AddProperties(MAIN_IFACE, {
        'Identity': 'Test player ' + __name__,
        'CanQuit': False,
        'CanRaise': False,
        'HasTrackList': False,
    })
    mock.AddProperties(PLAYER_IFACE, {
        'PlaybackStatus': 'Stopped',
        'Metadata': dbus.Dictionary({}, signature='sv'),
    })


def _change(mock, changed):
    '''Stores the player's new values and announces them in one PropertiesChanged.'''
    mock.props[PLAYER_IFACE].update(changed)
    mock.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                    [PLAYER_IFACE, dbus.Dictionary(changed, signature='sv'),
                     dbus.Array([], signature='s')])


@dbus.service.method(MOCK_IFACE, in_signature='sass', out_signature='')
def SetTrack(self, status, artists, title):
    self.tracks_played += 1
    metadata = dbus.Dictionary({
        'mpris:trackid': dbus.ObjectPath('/org/kesa/test/track%d' % self.tracks_played),
        'xesam:title': dbus.String(title),
    }, signature='sv')
    if artists:
        metadata['xesam:artist'] = dbus.Array([dbus.String(a) for a in artists], signature='s')
    _change(self, {'PlaybackStatus': dbus.String(status), 'Metadata': metadata})


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetStatus(self, status):
    _change(self, {'PlaybackStatus': dbus.String(status)})
