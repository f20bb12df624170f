'''Modem manager stand-in for the simulated handset.

The main object is the object manager of the modems, as the real service's is: it lists the
modems only, each with the Modem and Modem.Voice interfaces. Calls are objects of their own
under /org/freedesktop/ModemManager1/Call/, listed by their modem's Calls property and announced
by its CallAdded and CallDeleted signals; a call tells its state changes with StateChanged and
PropertiesChanged. Tests drive it through the mock interface: AddModem, AddVoice, RemoveModem,
AddCall, SetCallState and RemoveCall, each of which has sent its signals before it answers.
'''

import dbus

from dbusmock import MOCK_IFACE, OBJECT_MANAGER_IFACE, mockobject

BUS_NAME = 'org.freedesktop.ModemManager1'
MAIN_OBJ = '/org/freedesktop/ModemManager1'
MAIN_IFACE = 'org.freedesktop.ModemManager1'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MODEM_IFACE = 'org.freedesktop.ModemManager1.Modem'
VOICE_IFACE = 'org.freedesktop.ModemManager1.Modem.Voice'
CALL_IFACE = 'org.freedesktop.ModemManager1.Call'
MODEM_PREFIX = MAIN_OBJ + '/Modem/'
CALL_PREFIX = MAIN_OBJ + '/Call/'

# Modem state "registered", power state "on", capability GSM/UMTS, access technology GSM.
MODEM_STATE_REGISTERED = 8
POWER_STATE_ON = 3
CAPABILITY_GSM_UMTS = 4
ACCESS_GSM = 2
CALL_STATE_TERMINATED = 7


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'Version': parameters.get('Version', '1.20.4'),
    }, signature='sv'))
    mock.AddMethods(MAIN_IFACE, [
        ('ScanDevices', '', '', ''),
        ('SetLogging', 's', '', ''),
    ])
    # Only the modems are managed objects; calls are found through their modem.
    mock.AddMethod(OBJECT_MANAGER_IFACE, 'GetManagedObjects', '', 'a{oa{sa{sv}}}',
                   'ret = {dbus.ObjectPath(k): objects[k].props for k in objects.keys() '
                   f'if k.startswith("{MODEM_PREFIX}")}}')
    mock.next_modem = 0
    mock.next_call = 0


def modem_properties(index):
    return dbus.Dictionary({
        'Sim': dbus.ObjectPath('/'),
        'SimSlots': dbus.Array([], signature='o'),
        'PrimarySimSlot': dbus.UInt32(0),
        'Bearers': dbus.Array([], signature='o'),
        'SupportedCapabilities': dbus.Array([dbus.UInt32(CAPABILITY_GSM_UMTS)], signature='u'),
        'CurrentCapabilities': dbus.UInt32(CAPABILITY_GSM_UMTS),
        'MaxBearers': dbus.UInt32(1),
        'MaxActiveBearers': dbus.UInt32(1),
        'MaxActiveMultiplexedBearers': dbus.UInt32(0),
        'Manufacturer': 'Simulated',
        'Model': f'Voice modem {index}',
        'Revision': '1.0',
        'CarrierConfiguration': '',
        'CarrierConfigurationRevision': '',
        'HardwareRevision': '1',
        'DeviceIdentifier': f'sim-modem-{index}',
        'Device': f'/sys/devices/sim/modem{index}',
        'Drivers': dbus.Array(['option'], signature='s'),
        'Plugin': 'generic',
        'PrimaryPort': f'ttySIM{index}',
        'Ports': dbus.Array([(f'ttySIM{index}', dbus.UInt32(3))], signature='(su)'),
        'EquipmentIdentifier': f'00000000000000{index}',
        'UnlockRequired': dbus.UInt32(1),
        'UnlockRetries': dbus.Dictionary({}, signature='uu'),
        'State': dbus.Int32(MODEM_STATE_REGISTERED),
        'StateFailedReason': dbus.UInt32(0),
        'AccessTechnologies': dbus.UInt32(ACCESS_GSM),
        'SignalQuality': dbus.Struct((dbus.UInt32(80), True), signature='ub'),
        'OwnNumbers': dbus.Array([], signature='s'),
        'PowerState': dbus.UInt32(POWER_STATE_ON),
        'SupportedModes': dbus.Array([(dbus.UInt32(2), dbus.UInt32(0))], signature='(uu)'),
        'CurrentModes': dbus.Struct((dbus.UInt32(2), dbus.UInt32(0)), signature='uu'),
        'SupportedBands': dbus.Array([], signature='u'),
        'CurrentBands': dbus.Array([], signature='u'),
        'SupportedIpFamilies': dbus.UInt32(1),
    }, signature='sv')


def modem_of_call(call_path):
    for path in mockobject.get_objects():
        calls = mockobject.get_object(path).props.get(VOICE_IFACE, {}).get('Calls', [])
        if path.startswith(MODEM_PREFIX) and call_path in calls:
            return mockobject.get_object(path)
    raise dbus.exceptions.DBusException(f'no modem has the call {call_path}',
                                        name='org.freedesktop.DBus.Mock.NameError')


def set_calls(modem, calls):
    modem.UpdateProperties(VOICE_IFACE, {'Calls': dbus.Array(calls, signature='o')})


def add_voice_interface(modem):
    modem.AddProperties(VOICE_IFACE, dbus.Dictionary({
        'Calls': dbus.Array([], signature='o'),
        'EmergencyOnly': False,
    }, signature='sv'))
    modem.AddMethods(VOICE_IFACE, [
        ('ListCalls', '', 'ao', f'ret = self.props["{VOICE_IFACE}"]["Calls"]'),
    ])


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='o')
def AddModem(self, with_voice):
    '''Adds a registered modem without calls, with the voice interface or without it, and
    announces it; returns its path.'''
    index = self.next_modem
    self.next_modem += 1
    path = f'{MODEM_PREFIX}{index}'
    self.AddObject(path, MODEM_IFACE, modem_properties(index), [
        ('Enable', 'b', '', ''),
    ])
    if with_voice:
        add_voice_interface(mockobject.get_object(path))
    self.object_manager_emit_added(path)
    return dbus.ObjectPath(path)


@dbus.service.method(MOCK_IFACE, in_signature='o', out_signature='')
def AddVoice(self, path):
    '''Gives a modem the voice interface later, as a modem gains it once set up.'''
    modem = mockobject.get_object(path)
    add_voice_interface(modem)
    self.EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}', [
        dbus.ObjectPath(path), {VOICE_IFACE: modem.props[VOICE_IFACE]}])


@dbus.service.method(MOCK_IFACE, in_signature='o', out_signature='')
def RemoveModem(self, path):
    '''Announces the modem's removal and removes it with its calls.'''
    modem = mockobject.get_object(path)
    calls = list(modem.props.get(VOICE_IFACE, {}).get('Calls', []))
    self.object_manager_emit_removed(path)
    self.RemoveObject(path)
    for call in calls:
        self.RemoveObject(call)


@dbus.service.method(MOCK_IFACE, in_signature='oisi', out_signature='o')
def AddCall(self, modem_path, state, number, direction):
    '''Adds a call in the given state to the modem: the call object, then the modem's Calls
    and CallAdded. Returns the call's path.'''
    modem = mockobject.get_object(modem_path)
    path = f'{CALL_PREFIX}{self.next_call}'
    self.next_call += 1
    self.AddObject(path, CALL_IFACE, dbus.Dictionary({
        'State': dbus.Int32(state),
        'StateReason': dbus.Int32(0),
        'Direction': dbus.Int32(direction),
        'Number': number,
        'Multiparty': False,
        'AudioPort': '',
        'AudioFormat': dbus.Dictionary({}, signature='sv'),
    }, signature='sv'), [
        ('Start', '', '', ''),
        ('Accept', '', '', ''),
        ('Hangup', '', '', ''),
    ])
    set_calls(modem, list(modem.props[VOICE_IFACE]['Calls']) + [dbus.ObjectPath(path)])
    modem.EmitSignal(VOICE_IFACE, 'CallAdded', 'o', [path])
    return dbus.ObjectPath(path)


@dbus.service.method(MOCK_IFACE, in_signature='oiu', out_signature='')
def SetCallState(self, path, state, reason):
    '''Changes the call's state: PropertiesChanged, then StateChanged(old, new, reason).'''
    call = mockobject.get_object(path)
    old = call.props[CALL_IFACE]['State']
    call.UpdateProperties(CALL_IFACE, {'State': dbus.Int32(state),
                                       'StateReason': dbus.Int32(reason)})
    call.EmitSignal(CALL_IFACE, 'StateChanged', 'iiu', [old, state, reason])


@dbus.service.method(MOCK_IFACE, in_signature='o', out_signature='')
def RemoveCall(self, path):
    '''Deletes the call: the modem's Calls and CallDeleted, then the call object.'''
    modem = modem_of_call(path)
    set_calls(modem, [c for c in modem.props[VOICE_IFACE]['Calls'] if c != path])
    modem.EmitSignal(VOICE_IFACE, 'CallDeleted', 'o', [path])
    self.RemoveObject(path)
